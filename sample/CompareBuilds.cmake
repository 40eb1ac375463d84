# Builds the sample data folder twice, each time from nothing into its own folder, and
# compares the two byte for byte: every archive the program opens and every movie.
# Called with -DPYTHON=... -DSOURCE_ROOT=... -DARCPACK=... -DLIBSCRAMBLE=... -DWORK=<scratch folder>;
# the first build stays in WORK/first for the checks that follow.
cmake_minimum_required(VERSION 3.25)

# The archives the program opens, as the package reads them from the program's headers.
execute_process(COMMAND ${PYTHON} -B -m sample.archive_set WORKING_DIRECTORY ${SOURCE_ROOT}
                RESULT_VARIABLE failed OUTPUT_VARIABLE archives ERROR_VARIABLE err)
if(failed OR NOT archives)
  message(FATAL_ERROR "the archive names could not be read (${failed}):\n${err}")
endif()
string(STRIP "${archives}" archives)
string(REPLACE "\n" ";" archives "${archives}")

foreach(run first second)
  file(REMOVE_RECURSE ${WORK}/${run} ${WORK}/${run}-work)
  execute_process(COMMAND ${PYTHON} -B -m sample.build_sample --arcpack ${ARCPACK} --libscramble ${LIBSCRAMBLE}
                          --out ${WORK}/${run} --work ${WORK}/${run}-work
                  WORKING_DIRECTORY ${SOURCE_ROOT}
                  RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(failed)
    message(FATAL_ERROR "the ${run} build of the sample data failed (${failed}):\n${out}${err}")
  endif()
endforeach()

file(GLOB_RECURSE first_files RELATIVE ${WORK}/first ${WORK}/first/*)
file(GLOB_RECURSE second_files RELATIVE ${WORK}/second ${WORK}/second/*)
list(SORT first_files)
list(SORT second_files)
if(NOT first_files STREQUAL second_files)
  message(FATAL_ERROR "the two builds made different files:\n${first_files}\n${second_files}")
endif()
foreach(archive IN LISTS archives)
  if(NOT archive IN_LIST first_files)
    message(FATAL_ERROR "the build made no ${archive}")
  endif()
endforeach()
if(NOT first_files MATCHES "movie/[^;]+\\.mpg")
  message(FATAL_ERROR "the build made no movie: ${first_files}")
endif()

set(differing)
foreach(file IN LISTS first_files)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/first/${file} ${WORK}/second/${file}
                  RESULT_VARIABLE differs)
  if(differs)
    list(APPEND differing ${file})
  endif()
endforeach()
if(differing)
  message(FATAL_ERROR "the two builds differ in: ${differing}")
endif()
list(LENGTH first_files count)
message(STATUS "two builds of the sample data: ${count} files, identical")
