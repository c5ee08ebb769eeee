# Compiles through ccache where the machine has it, so that a rebuild of unchanged sources (a
# second build folder, a branch switched back, CI's next run) costs a look-up instead of a
# compile. A launcher named by the environment or the cache wins; MONOVUE_CCACHE=OFF turns it off.
option(MONOVUE_CCACHE "Compile through ccache when it is installed" ON)
if(MONOVUE_CCACHE)
  find_program(MONOVUE_CCACHE_PROGRAM ccache)
  mark_as_advanced(MONOVUE_CCACHE_PROGRAM)
  foreach(language C CXX)
    if(MONOVUE_CCACHE_PROGRAM AND NOT CMAKE_${language}_COMPILER_LAUNCHER)
      set(CMAKE_${language}_COMPILER_LAUNCHER ${MONOVUE_CCACHE_PROGRAM})
    endif()
  endforeach()
endif()
