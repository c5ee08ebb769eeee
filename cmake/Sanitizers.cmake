# Checked builds (tools/check-sanitizers.sh, tools/fuzz.sh), for clang and GCC alike:
#   MONOVUE_SANITIZE  sanitizers every target is compiled and linked with, e.g. "address;undefined"
#                     or "thread"; a finding ends the program instead of being reported and passed.
#   MONOVUE_FUZZ      the fuzz targets become libFuzzer programs (clang only); every other target
#                     is compiled with the coverage libFuzzer follows.
set(MONOVUE_SANITIZE "" CACHE STRING "Sanitizers for every target, e.g. address;undefined or thread")
option(MONOVUE_FUZZ "Build the fuzz targets as libFuzzer programs (clang)" OFF)

if(MONOVUE_SANITIZE)
  list(JOIN MONOVUE_SANITIZE "," sanitizers)
  set(sanitize_flags "-fsanitize=${sanitizers} -fno-sanitize-recover=all -fno-omit-frame-pointer")
  string(APPEND CMAKE_C_FLAGS " ${sanitize_flags}")
  string(APPEND CMAKE_CXX_FLAGS " ${sanitize_flags}")
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -fsanitize=${sanitizers}")
endif()
if(MONOVUE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "MONOVUE_FUZZ needs clang (libFuzzer)")
  endif()
  string(APPEND CMAKE_C_FLAGS " -fsanitize=fuzzer-no-link")
  string(APPEND CMAKE_CXX_FLAGS " -fsanitize=fuzzer-no-link")
endif()
