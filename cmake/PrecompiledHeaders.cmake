# MONOVUE_PRECOMPILED_HEADERS=ON: every C++ target parses the standard library headers most of
# its files include (and each test program GoogleTest) once, into a precompiled header, instead of
# once per file. A cold build spends most of its time parsing headers (the Windows builds nearly
# all of it), so CI turns it on; it is off by default because a compiler cache serves a
# developer's rebuilds better, and it must not hide a file's missing include from them.
option(MONOVUE_PRECOMPILED_HEADERS "Precompile the common standard headers of every C++ target" OFF)

set(MONOVUE_COMMON_HEADERS <algorithm> <array> <atomic> <cstdint> <cstdio> <cstring> <functional> <list> <map>
    <memory> <mutex> <optional> <stdexcept> <string> <thread> <vector>)

# monovue_precompile_common_headers(<folder>): gives every C++ target made in the folder or below
# it the common headers as its precompiled header. A file forced in front of every source with
# -include becomes the header's first part instead: GCC uses a precompiled header only when
# nothing comes before it. (The project has no C sources, so the headers are C++ ones alone.)
# (Without its time stamp, clang's precompiled header is one a compiler cache can reuse.)
if(MONOVUE_PRECOMPILED_HEADERS AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()

function(monovue_precompile_common_headers folder)
  monovue_targets_below(${folder} targets)
  foreach(target ${targets})
    get_target_property(kind ${target} TYPE)
    if(NOT kind MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    if(NOT sources)
      continue()
    endif()
    set(headers "")
    get_target_property(options ${target} COMPILE_OPTIONS)
    if(options)
      foreach(option ${options})
        if(option MATCHES "^\\$<\\$<COMPILE_LANGUAGE:CXX>:SHELL:-include (.+)>$")
          list(APPEND headers ${CMAKE_MATCH_1})
          list(REMOVE_ITEM options ${option})
        endif()
      endforeach()
      set_target_properties(${target} PROPERTIES COMPILE_OPTIONS "${options}")
    endif()
    list(APPEND headers ${MONOVUE_COMMON_HEADERS})
    get_target_property(libraries ${target} LINK_LIBRARIES)
    if(libraries MATCHES "GTest::gtest|test_support")
      list(APPEND headers <filesystem> <gtest/gtest.h>)
    endif()
    target_precompile_headers(${target} PRIVATE ${headers})
  endforeach()
endfunction()
