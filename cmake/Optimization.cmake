# How hard the compilers optimise:
#   full   what the build type asks for (-O2 for RelWithDebInfo: a person's build, a release)
#   light  -O1, for builds that are only compiled and tested (CI's): their compiles take about a
#          fifth less time, the sanitizers advise -O1 for exact stack traces, and the tests run
#          nearly as fast.
set(MONOVUE_OPTIMIZE "full" CACHE STRING "Optimisation: full (the build type's), or light (-O1)")
set_property(CACHE MONOVUE_OPTIMIZE PROPERTY STRINGS full light)
if(MONOVUE_OPTIMIZE STREQUAL "light")
  # Given after the build type's -O2, so it is the level that holds (C and C++ only).
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-O1>)
elseif(NOT MONOVUE_OPTIMIZE STREQUAL "full")
  message(FATAL_ERROR "MONOVUE_OPTIMIZE is full or light, not ${MONOVUE_OPTIMIZE}")
endif()
