# Runs marrow-perft and checks that it fails as expected.
#   PERFT_TOOL       the tool
#   PERFT_ARGS       its arguments, separated by "|"
#   EXPECTED_EXIT    the exit code (default 1)
#   EXPECTED_TEXT    a text that must appear in its output or error output; several texts
#                    separated by "|" must all appear
#   SCRATCH_FILE     optional: a file made afresh before the run (the arguments name it) …
#   SCRATCH_KIND     … as "fifo" (a named pipe) or as a text file holding SCRATCH_TEXT
string(REPLACE "|" ";" arguments "${PERFT_ARGS}")
if(NOT DEFINED EXPECTED_EXIT)
  set(EXPECTED_EXIT 1)
endif()
if(DEFINED SCRATCH_FILE)
  file(REMOVE "${SCRATCH_FILE}")
  get_filename_component(scratch_directory "${SCRATCH_FILE}" DIRECTORY)
  file(MAKE_DIRECTORY "${scratch_directory}")
  if(SCRATCH_KIND STREQUAL "fifo")
    execute_process(COMMAND mkfifo "${SCRATCH_FILE}" RESULT_VARIABLE made)
    if(NOT made EQUAL 0)
      message(FATAL_ERROR "mkfifo ${SCRATCH_FILE} failed: ${made}")
    endif()
  else()
    file(WRITE "${SCRATCH_FILE}" "${SCRATCH_TEXT}")
  endif()
endif()
# A tool that blocks (reading a FIFO nobody writes) fails the test instead of hanging it.
execute_process(COMMAND ${PERFT_TOOL} ${arguments} RESULT_VARIABLE result OUTPUT_VARIABLE output
                ERROR_VARIABLE errors TIMEOUT 300)
if(DEFINED SCRATCH_FILE)
  file(REMOVE "${SCRATCH_FILE}")
endif()
message("${output}${errors}")
if(NOT result EQUAL EXPECTED_EXIT)
  message(FATAL_ERROR "exit code ${result}, expected ${EXPECTED_EXIT}")
endif()
string(REPLACE "|" ";" expected_texts "${EXPECTED_TEXT}")
foreach(text IN LISTS expected_texts)
  string(FIND "${output}${errors}" "${text}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "'${text}' not found")
  endif()
endforeach()
