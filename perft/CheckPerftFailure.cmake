# Runs marrow-perft and checks that it fails as expected.
#   PERFT_TOOL       the tool
#   PERFT_ARGS       its arguments, separated by "|"
#   EXPECTED_EXIT    the exit code (default 1)
#   EXPECTED_TEXT    a text that must appear in its output or error output
string(REPLACE "|" ";" arguments "${PERFT_ARGS}")
if(NOT DEFINED EXPECTED_EXIT)
  set(EXPECTED_EXIT 1)
endif()
execute_process(COMMAND ${PERFT_TOOL} ${arguments} RESULT_VARIABLE result OUTPUT_VARIABLE output
                ERROR_VARIABLE errors)
message("${output}${errors}")
if(NOT result EQUAL EXPECTED_EXIT)
  message(FATAL_ERROR "exit code ${result}, expected ${EXPECTED_EXIT}")
endif()
string(FIND "${output}${errors}" "${EXPECTED_TEXT}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "'${EXPECTED_TEXT}' not found")
endif()
