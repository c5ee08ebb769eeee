# How much debug information the compilers write:
#   full   everything the build type asks for (a person's build, a debugger's session)
#   lines  line tables only, enough for the sanitizers' and a crash's stack traces with file and
#          line; CI builds this way, as its compiles and links spend much of their time writing
#          and reading debug information nobody steps through.
#   none   none at all: CI's 64-bit Windows build, which only the Wine smoke test runs and only the
#          resources test reads (for its manifests); a fifth less compile time than lines.
set(MONOVUE_DEBUG_INFO "full" CACHE STRING "Debug information: full, lines (line tables only) or none")
set_property(CACHE MONOVUE_DEBUG_INFO PROPERTY STRINGS full lines none)
if(MONOVUE_DEBUG_INFO STREQUAL "none")
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-g0>)
elseif(MONOVUE_DEBUG_INFO STREQUAL "lines")
  # Given after the build type's -g, so it is the level that holds (C and C++ only, not the
  # resource compiler).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-gline-tables-only>)
  else()
    add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-g1>)
  endif()
elseif(NOT MONOVUE_DEBUG_INFO STREQUAL "full")
  message(FATAL_ERROR "MONOVUE_DEBUG_INFO is full, lines or none, not ${MONOVUE_DEBUG_INFO}")
endif()
