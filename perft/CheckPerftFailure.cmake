# Runs marrow-perft on a file with bad lines: it must exit with 1 and count the bad lines.
execute_process(COMMAND ${PERFT_TOOL} ${PERFT_FILE} RESULT_VARIABLE result OUTPUT_VARIABLE output)
message("${output}")
if(NOT result EQUAL 1)
  message(FATAL_ERROR "exit code ${result}, expected 1")
endif()
if(NOT output MATCHES "${EXPECTED_SUMMARY}")
  message(FATAL_ERROR "summary '${EXPECTED_SUMMARY}' not found")
endif()
