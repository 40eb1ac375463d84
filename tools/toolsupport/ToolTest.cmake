# Helpers of the tools' end-to-end scripts (cmake -P).

# run(0|fail COMMAND...): runs the command and stops the script when its exit status is not
# the expected one; its output is left in last_output.
function(run expected_result)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expected_result STREQUAL "0" AND NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}${err}")
  elseif(expected_result STREQUAL "fail" AND result EQUAL 0)
    message(FATAL_ERROR "should have failed: ${ARGN}\n${out}${err}")
  endif()
  set(last_output "${out}${err}" PARENT_SCOPE)
endfunction()

# expect_output(REGEX): stops the script when the last command's output does not match.
function(expect_output pattern)
  if(NOT last_output MATCHES "${pattern}")
    message(FATAL_ERROR "output does not match '${pattern}':\n${last_output}")
  endif()
endfunction()

# expect_same_file(A B): stops the script when the two files differ.
function(expect_same_file a b)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${a} ${b} RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "${b} differs from ${a}")
  endif()
endfunction()

# truncate_file(FILE SIZE): cuts the file to SIZE bytes.
function(truncate_file file size)
  execute_process(COMMAND truncate -s ${size} ${file} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot truncate ${file}")
  endif()
endfunction()
