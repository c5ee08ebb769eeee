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

# monovue_compile_settings(<target> <variable>): what a target's precompiled header depends on
# besides its headers, as "definition X", "option X" and "library X" items: its definitions and
# options and those its libraries pass on, without the project's own MONOVUE_* definitions (file
# locations, which no precompiled header reads) and the warnings. A library that is no target here
# (imported in another folder) is named as it stands, so targets linking different ones never share.
function(monovue_compile_settings target variable)
  set(settings "")
  get_target_property(pending ${target} LINK_LIBRARIES)
  set(seen "")
  set(holder ${target})
  while(holder)
    foreach(kind definition option)
      string(TOUPPER "${kind}s" property)
      if(NOT holder STREQUAL target)
        set(property INTERFACE_COMPILE_${property})
      else()
        set(property COMPILE_${property})
      endif()
      get_target_property(values ${holder} ${property})
      foreach(value ${values})
        if(NOT value MATCHES "NOTFOUND$|^MONOVUE_|^-W")
          list(APPEND settings "${kind} ${value}")
        endif()
      endforeach()
    endforeach()
    if(NOT holder STREQUAL target)
      get_target_property(libraries ${holder} INTERFACE_LINK_LIBRARIES)
      if(libraries)
        list(APPEND pending ${libraries})
      endif()
    endif()
    set(holder "")
    while(pending AND NOT holder)
      list(POP_FRONT pending library)
      # A library's own libraries behind $<LINK_ONLY:...> give nothing to the compile.
      if(library MATCHES "^::@|^\\$<LINK_ONLY:" OR library IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${library})
      if(TARGET ${library})
        set(holder ${library})
      else()
        list(APPEND settings "library ${library}")
      endif()
    endwhile()
  endwhile()
  # Kept in their order: of two optimisation levels the later holds.
  list(REMOVE_DUPLICATES settings)
  set(${variable} "${settings}" PARENT_SCOPE)
endfunction()

# monovue_precompiled_header_of(<headers> <settings> <variable>): the target that precompiles the
# headers for every target compiled with these settings, made the first time they are asked for.
# It is a target of its own, compiled from an empty file with the settings alone: a target of the
# group would make every other one wait for it and the libraries it links (a cycle where it links
# one of them).
function(monovue_precompiled_header_of headers settings variable)
  string(MD5 key "${headers}|${settings}")
  string(SUBSTRING ${key} 0 8 key)
  set(maker precompiled_headers_${key})
  if(NOT TARGET ${maker})
    set(empty ${PROJECT_BINARY_DIR}/precompiled_headers_empty.cpp)
    file(CONFIGURE OUTPUT ${empty} CONTENT "")
    add_library(${maker} OBJECT ${empty})
    set(definitions "")
    set(options "")
    foreach(setting ${settings})
      if(setting MATCHES "^definition (.*)$")
        list(APPEND definitions ${CMAKE_MATCH_1})
      elseif(setting MATCHES "^option (.*)$")
        list(APPEND options ${CMAKE_MATCH_1})
      endif()
    endforeach()
    set_target_properties(${maker} PROPERTIES COMPILE_DEFINITIONS "${definitions}" COMPILE_OPTIONS "${options}"
                                              UNITY_BUILD OFF)
    target_precompile_headers(${maker} PRIVATE ${headers})
  endif()
  set(${variable} ${maker} PARENT_SCOPE)
endfunction()

# With clang, targets whose compile settings agree share one precompiled header (one for the
# product's libraries, one for the test programs, ...) instead of making one each: clang takes
# one made without a target's extra definitions (it refuses only a definition that differs, and
# a different optimisation level or sanitizer). GCC's is kept per target: it silently parses the
# headers again where it finds the precompiled one does not fit.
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
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      monovue_compile_settings(${target} settings)
      monovue_precompiled_header_of("${headers}" "${settings}" maker)
      target_precompile_headers(${target} REUSE_FROM ${maker})
    else()
      target_precompile_headers(${target} PRIVATE ${headers})
    endif()
  endforeach()
endfunction()
