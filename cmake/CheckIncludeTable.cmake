# The include table: what each folder of the tree may include, checked on every #include line
# of every .h and .cpp file. Run as `cmake -DROOT=<tree> -P CheckIncludeTable.cmake`; it fails
# naming the file, the line and the rule of each breach.
#
# Rules:
#   layering          project headers (quoted, full paths from the source root) only from the
#                     folders below in the table; game/, screens/ and debug/ are one library
#                     and include each other. Tests and test support beside a folder keep its
#                     row and may add tests/support/.
#   platform boundary above platform/, no header of SDL, FreeType, fontconfig, FFmpeg or POSIX:
#                     every service of the machine goes through the platform layer.
#   test support      production code (all but *_test.cpp and testing/ folders) includes no
#                     testing/ header and nothing of tests/.
#   machine services  the production code above platform/ includes none of <filesystem>,
#                     <thread>, <fstream>, <ctime> (or <time.h>) and <random>: files, threads,
#                     the clock and randomness are the platform's.
# tools/ is production code that may include anything but test support; tests/, bench/ and
# fuzz/ may include anything.
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P CheckIncludeTable.cmake")
endif()

set(allowed_platform platform)
set(allowed_resources resources platform)
set(allowed_framework framework platform)
set(allowed_scene scene framework platform)
set(allowed_game game screens debug scene framework platform)
set(allowed_screens ${allowed_game})
set(allowed_debug ${allowed_game})
set(layered platform resources framework scene game screens debug)
set(above_platform resources framework scene game screens debug)
set(services_folders framework scene game screens debug)
# The folders of the tree: an angle-bracket include naming one of them is a project header too.
set(project_folders platform resources framework scene game screens debug tools tests bench fuzz sample)
list(JOIN project_folders "|" project_alt)

set(boundary_forbidden
  "SDL[0-9]*/" "SDL[_a-z]*\\.h" "ft2build\\.h" "freetype/" "fontconfig/" "libav[a-z]*/" "libsw[a-z]*/"
  "unistd\\.h" "pthread\\.h" "fcntl\\.h" "dirent\\.h" "iconv\\.h" "dlfcn\\.h" "signal\\.h" "csignal"
  "sys/[a-z]+\\.h" "poll\\.h" "spawn\\.h" "termios\\.h" "cpuid\\.h" "x86intrin\\.h")
set(services_forbidden "filesystem" "thread" "fstream" "ctime" "time\\.h" "random")
list(JOIN services_forbidden "|" services_alt)

# The number of the first line of `file` that is exactly `text`.
function(line_of file text out)
  file(READ "${file}" content)
  set(n 1)
  string(FIND "${content}" "${text}" pos)
  if(NOT pos EQUAL 0)
    string(FIND "${content}" "\n${text}" pos)
    if(pos EQUAL -1)
      set(${out} "?" PARENT_SCOPE)
      return()
    endif()
    math(EXPR pos "${pos} + 1")
    string(SUBSTRING "${content}" 0 ${pos} before)
    string(REGEX MATCHALL "\n" newlines "${before}")
    list(LENGTH newlines count)
    math(EXPR n "${count} + 1")
  endif()
  set(${out} ${n} PARENT_SCOPE)
endfunction()

set(report "")
set(breaches 0)
macro(breach rule why)
  line_of("${f}" "${line}" at)
  string(STRIP "${line}" shown)
  string(APPEND report "  ${rel}:${at}: [${rule}] ${why}: ${shown}\n")
  math(EXPR breaches "${breaches} + 1")
endmacro()

foreach(folder IN LISTS layered ITEMS tools)
  file(GLOB_RECURSE files "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  list(SORT files)
  foreach(f IN LISTS files)
    file(RELATIVE_PATH rel "${ROOT}" "${f}")
    set(is_test FALSE)
    if(rel MATCHES "_test\\.cpp$" OR rel MATCHES "(^|/)testing/")
      set(is_test TRUE)
    endif()
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"]")
        continue()
      endif()
      set(delim "${CMAKE_MATCH_1}")
      set(inc "${CMAKE_MATCH_2}")
      set(project_header FALSE)
      if(delim STREQUAL "\"" OR inc MATCHES "^(${project_alt})/")
        set(project_header TRUE)
      endif()

      if(folder IN_LIST layered AND project_header)
        set(allowed ${allowed_${folder}})
        if(is_test)
          list(APPEND allowed "tests/support")
        endif()
        list(JOIN allowed "|" allowed_alt)
        if(NOT inc MATCHES "^(${allowed_alt})/")
          list(JOIN allowed "/, " allowed_text)
          breach("layering" "${folder}/ includes only ${allowed_text}/ and system headers")
        endif()
      endif()

      if(folder IN_LIST above_platform)
        foreach(pat IN LISTS boundary_forbidden)
          if(inc MATCHES "^${pat}")
            breach("platform boundary" "no SDL, FreeType, fontconfig, FFmpeg or POSIX header above platform/")
            break()
          endif()
        endforeach()
      endif()

      if(NOT is_test AND (inc MATCHES "(^|/)testing/" OR inc MATCHES "^tests/"))
        breach("test support" "production code includes no testing/ or tests/ header")
      endif()

      if(NOT is_test AND folder IN_LIST services_folders AND delim STREQUAL "<" AND inc MATCHES "^(${services_alt})$")
        breach("machine services" "production code above platform/ reaches files, threads, the clock and randomness through the platform")
      endif()
    endforeach()
  endforeach()
endforeach()

if(breaches GREATER 0)
  message(FATAL_ERROR "the include table is broken in ${breaches} place(s):\n${report}")
endif()
message(STATUS "the include table holds")
