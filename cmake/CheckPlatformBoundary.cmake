# Nothing above platform/ may include the headers of SDL, FreeType, fontconfig, FFmpeg or
# POSIX: every service of the machine goes through the platform layer.
set(forbidden
  "SDL[0-9]*/" "SDL[_a-z]*\\.h" "ft2build\\.h" "freetype/" "fontconfig/" "libav[a-z]*/" "libsw[a-z]*/"
  "unistd\\.h" "pthread\\.h" "fcntl\\.h" "dirent\\.h" "iconv\\.h" "dlfcn\\.h" "signal\\.h" "csignal"
  "sys/[a-z]+\\.h" "poll\\.h" "spawn\\.h" "termios\\.h" "cpuid\\.h" "x86intrin\\.h")
set(dirs framework scene game screens debug resources)
set(bad "")
foreach(dir IN LISTS dirs)
  file(GLOB_RECURSE files "${ROOT}/${dir}/*.h" "${ROOT}/${dir}/*.cpp")
  foreach(f IN LISTS files)
    file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS lines)
      foreach(pat IN LISTS forbidden)
        if(line MATCHES "[<\"]${pat}")
          string(APPEND bad "${f}: ${line}\n")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "platform headers included above platform/:\n${bad}")
endif()
message(STATUS "platform boundary holds")
