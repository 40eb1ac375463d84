# Runs PROGRAM on ARGS (separated by commas) and fails unless it fails, naming EXPECT in its error
# output when EXPECT is given: the replay driver must not report success for a faulty input.
string(REPLACE "," ";" ARGS "${ARGS}")
execute_process(COMMAND ${PROGRAM} ${ARGS} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} succeeded on ${ARGS}:\n${out}${err}")
endif()
if(DEFINED EXPECT AND NOT err MATCHES "${EXPECT}")
  message(FATAL_ERROR "${PROGRAM} failed (${result}) without \"${EXPECT}\":\n${err}")
endif()
message(STATUS "${PROGRAM} failed as it should (${result})")
