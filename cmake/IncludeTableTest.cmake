# The include table's check, run on a small tree made here: each breach below must be reported
# with its file, line and rule, each allowed include must pass, and the allowed ones alone make
# a tree the check accepts. Run as
# `cmake -DCHECK=<CheckIncludeTable.cmake> -DWORK=<scratch folder> -P IncludeTableTest.cmake`.
cmake_minimum_required(VERSION 3.25)

# file|line|include (the line's text)|rule, or "-" for an include the table allows.
set(cases
  "framework/app/Up.cpp|3|#include \"game/app/CGameApp.h\"|layering"
  "platform/base/Up.h|4|#include \"framework/app/CQBLApp.h\"|layering"
  "scene/text/Up.cpp|3|#include \"screens/title/CTitle.h\"|layering"
  "scene/text/Bare.cpp|5|#include \"CTextLocal.h\"|layering"
  "resources/Up.cpp|3|#include \"framework/app/CQBLApp.h\"|layering"
  "framework/sound/Up_test.cpp|3|#include \"game/testing/GameRun.h\"|layering"
  "game/app/Sdl.cpp|3|#include <SDL2/SDL.h>|platform boundary"
  "debug/Posix.h|4|#  include <unistd.h>|platform boundary"
  "scene/text/Posix_test.cpp|3|#include <sys/stat.h>|platform boundary"
  "screens/title/Support.cpp|3|#include \"game/testing/GameRun.h\"|test support"
  "tools/arcpack/Support.cpp|3|#include \"tests/support/ToolMadeData.h\"|test support"
  "platform/system/Support.cpp|4|#include \"platform/testing/MovieTestData.h\"|test support"
  "framework/sound/Files.cpp|3|#include <fstream>|machine services"
  "scene/text/Random.h|4|#include <random>|machine services"
  "game/data/Clock.cpp|3|#include <ctime>|machine services"
  "screens/title/Threads.cpp|5|# include <thread>|machine services"
  "debug/Folders.cpp|3|#include <filesystem>|machine services"
  "game/ui/Web.cpp|3|#include \"screens/title/CTitle.h\"|-"
  "screens/title/Web.cpp|3|#include \"debug/CViewerTask.h\"|-"
  "debug/Web.cpp|3|#include \"game/app/CGameApp.h\"|-"
  "scene/text/Down.cpp|3|#include \"platform/base/Types.h\"|-"
  "platform/system/Sys.cpp|3|#include <SDL2/SDL.h>|-"
  "platform/system/Files.cpp|3|#include <fstream>|-"
  "framework/sound/Files_test.cpp|3|#include <fstream>|-"
  "framework/testing/Data.h|3|#include \"tests/support/ToolMadeData.h\"|-"
  "framework/testing/Random.h|3|#include <random>|-"
  "game/app/CGameApp_test.cpp|3|#include \"game/testing/GameRun.h\"|-"
  "tools/arcpack/arcpack.cpp|3|#include <filesystem>|-"
  "tools/arcpack/Tool.cpp|3|#include \"game/app/ArchiveKeys.h\"|-"
  "bench/Bench.cpp|3|#include \"game/testing/GameRun.h\"|-"
  "tests/e2e/Run_test.cpp|3|#include <unistd.h>|-")

function(make_tree root with_breaches)
  file(REMOVE_RECURSE "${root}")
  foreach(c IN LISTS cases)
    string(REPLACE "|" ";" fields "${c}")
    list(GET fields 0 path)
    list(GET fields 1 line)
    list(GET fields 2 text)
    list(GET fields 3 rule)
    if(NOT rule STREQUAL "-" AND NOT with_breaches)
      continue()
    endif()
    # A comment and harmless lines before the include, so that its line number is checked.
    set(body "// ${path}\n")
    math(EXPR filler "${line} - 2")
    foreach(i RANGE 1 ${filler})
      string(APPEND body "#include <cstdint>\n")
    endforeach()
    string(APPEND body "${text}\n\nint Value();\n")
    file(WRITE "${root}/${path}" "${body}")
  endforeach()
endfunction()

function(run_check root out_rc out_text)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -P ${CHECK}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(${out_rc} "${rc}" PARENT_SCOPE)
  set(${out_text} "${out}${err}" PARENT_SCOPE)
endfunction()

set(failures "")

make_tree("${WORK}/breaches" TRUE)
run_check("${WORK}/breaches" rc text)
if(rc EQUAL 0)
  string(APPEND failures "the check accepted a tree with breaches:\n${text}\n")
endif()
set(expected 0)
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" fields "${c}")
  list(GET fields 0 path)
  list(GET fields 1 line)
  list(GET fields 3 rule)
  if(rule STREQUAL "-")
    string(FIND "${text}" "  ${path}:" at)
    if(NOT at EQUAL -1)
      string(APPEND failures "an allowed include was reported: ${path}\n")
    endif()
  else()
    math(EXPR expected "${expected} + 1")
    string(FIND "${text}" "  ${path}:${line}: [${rule}]" at)
    if(at EQUAL -1)
      string(APPEND failures "not reported as ${path}:${line}: [${rule}]\n")
    endif()
  endif()
endforeach()
string(FIND "${text}" "broken in ${expected} place(s)" at)
if(at EQUAL -1)
  string(APPEND failures "the check did not count ${expected} breaches\n")
endif()

make_tree("${WORK}/allowed" FALSE)
run_check("${WORK}/allowed" rc text)
if(NOT rc EQUAL 0)
  string(APPEND failures "the check refused a tree of allowed includes:\n${text}\n")
endif()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "each breach of the include table is reported with its file, line and rule")
