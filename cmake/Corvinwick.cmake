# Shared build settings and the helpers every folder uses.

add_library(corvinwick_options INTERFACE)
target_include_directories(corvinwick_options INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
target_compile_options(corvinwick_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
# GCC 12 at -O3 reports overlaps inside std::string's own copies that cannot happen (its bug
# 105329); the warning says nothing about our code there.
target_compile_options(corvinwick_options INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
if(CORVINWICK_WERROR)
  target_compile_options(corvinwick_options INTERFACE -Werror)
endif()
if(CORVINWICK_SANITIZE)
  target_compile_options(corvinwick_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(corvinwick_options INTERFACE -fsanitize=address,undefined)
endif()
if(CORVINWICK_FUZZ)
  # Every library is instrumented for coverage so that the fuzzers see into it.
  target_compile_options(corvinwick_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(corvinwick_options INTERFACE -fsanitize=address,undefined)
endif()

# The main of every test program (headless SDL drivers unless the caller set others).
if(CORVINWICK_TESTS)
  add_library(corvinwick_test_main STATIC ${CMAKE_SOURCE_DIR}/tests/support/TestMain.cpp)
  target_link_libraries(corvinwick_test_main PUBLIC GTest::gtest)
endif()

# The header that turns the C library's machine calls into compile errors in the production
# code above the platform (see the header). It is given to each production source of a library
# built with FORBID_CALLS as a source option, so that it comes after every option of the target
# and of its dependencies, and test programs (separate targets) never see it.
set(CORVINWICK_FORBIDDEN_CALLS_HEADER ${CMAKE_SOURCE_DIR}/cmake/ForbiddenCalls.h)

# corvinwick_library(NAME [DIRS folder...] [DEPS ...] [PRIVATE_DEPS ...] [TEST_DEPS ...]
#                    [TESTING_DEPS ...] [EXCLUDE regex...] [FORBID_CALLS]):
# one static library from every .cpp of the folders (paths from the source root; the current
# folder when DIRS is not given) and their subfolders, and one test program from the *_test.cpp
# files. The test support of the folders' testing/ subfolders is no part of the library: it
# becomes the interface target NAME_testing (linking NAME and TESTING_DEPS), which the test
# program links, and which benchmarks and fuzz targets may link; production code never does.
# EXCLUDE matches paths relative to their folder.
function(corvinwick_library name)
  cmake_parse_arguments(ARG "FORBID_CALLS" "" "DIRS;DEPS;PRIVATE_DEPS;TEST_DEPS;TESTING_DEPS;EXCLUDE" ${ARGN})
  set(dirs)
  if(ARG_DIRS)
    foreach(dir IN LISTS ARG_DIRS)
      list(APPEND dirs ${CMAKE_SOURCE_DIR}/${dir})
    endforeach()
  else()
    set(dirs ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(lib_sources)
  set(test_sources)
  set(testing_sources)
  set(has_testing FALSE)
  foreach(dir IN LISTS dirs)
    if(IS_DIRECTORY ${dir}/testing)
      set(has_testing TRUE)
    endif()
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${dir}/*.cpp)
    foreach(src IN LISTS sources)
      set(skip FALSE)
      file(RELATIVE_PATH rel ${dir} ${src})
      foreach(ex IN LISTS ARG_EXCLUDE)
        if(rel MATCHES "${ex}")
          set(skip TRUE)
        endif()
      endforeach()
      if(skip)
        continue()
      endif()
      if(src MATCHES "_test\\.cpp$")
        list(APPEND test_sources ${src})
      elseif(rel MATCHES "(^|/)testing/")
        list(APPEND testing_sources ${src})
      else()
        list(APPEND lib_sources ${src})
      endif()
    endforeach()
  endforeach()
  if(lib_sources)
    add_library(${name} STATIC ${lib_sources})
    target_link_libraries(${name} PUBLIC corvinwick_options ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    if(ARG_FORBID_CALLS)
      set_property(SOURCE ${lib_sources} APPEND PROPERTY COMPILE_OPTIONS -include ${CORVINWICK_FORBIDDEN_CALLS_HEADER})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE corvinwick_options ${ARG_DEPS})
  endif()
  if(has_testing)
    add_library(${name}_testing INTERFACE)
    target_link_libraries(${name}_testing INTERFACE ${name} ${ARG_TESTING_DEPS})
    if(testing_sources)
      target_sources(${name}_testing INTERFACE ${testing_sources})
    endif()
  endif()
  if(CORVINWICK_TESTS AND test_sources)
    add_executable(${name}_tests ${test_sources})
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} corvinwick_test_main GTest::gmock)
    if(has_testing)
      target_link_libraries(${name}_tests PRIVATE ${name}_testing)
    endif()
    target_compile_definitions(${name}_tests PRIVATE
      CORVINWICK_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
      CORVINWICK_TESTDATA_DIR="${CMAKE_SOURCE_DIR}/../shared/testdata")
    gtest_discover_tests(${name}_tests DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()
