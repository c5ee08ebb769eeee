# On Windows the Win32 API is the system's own; product code links its import libraries.
add_library(monovue_win32 INTERFACE)
target_compile_definitions(monovue_win32 INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
target_link_libraries(monovue_win32 INTERFACE user32 gdi32 advapi32 shell32 shlwapi ole32 oleaut32 comctl32 comdlg32 version ws2_32 bcrypt)
add_library(monovue::win32 ALIAS monovue_win32)

# The 32-bit build computes with SSE2 instead of the x87 unit's extended precision, so that float
# results round as on the 64-bit build (framework/FloatEvaluation.h checks it). Set here rather
# than in the toolchain's cached flags, so that an existing build folder picks it up too.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
  add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-msse2;-mfpmath=sse>")
endif()

# Debian ships pugixml for the host only, so the cross build compiles it from source
# (tools/fetch-pugixml-source.sh unpacks Debian's source package).
if(NOT MONOVUE_PUGIXML_SOURCE_DIR)
  message(FATAL_ERROR "Set MONOVUE_PUGIXML_SOURCE_DIR to an unpacked pugixml source tree")
endif()
add_library(pugixml STATIC ${MONOVUE_PUGIXML_SOURCE_DIR}/src/pugixml.cpp)
target_include_directories(pugixml PUBLIC ${MONOVUE_PUGIXML_SOURCE_DIR}/src)
add_library(pugixml::pugixml ALIAS pugixml)

# The JSON library is headers only, alike for every target: the host's copy serves the cross
# build, seen through a folder that holds it alone (the host's include folder has its C library).
find_path(MONOVUE_JSON_INCLUDE_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/_deps/json-include)
file(CREATE_LINK ${MONOVUE_JSON_INCLUDE_DIR}/nlohmann ${CMAKE_BINARY_DIR}/_deps/json-include/nlohmann SYMBOLIC)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${CMAKE_BINARY_DIR}/_deps/json-include)
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
find_package(Threads REQUIRED)

if(MINGW)
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()

# Resource scripts, compiled by the toolchain's resource compiler.
enable_language(RC)

# The shipped executable carries no debug information: it is split off into <file>.debug
# beside it, which the executable names (a debug link) so that a debugger finds it.
function(monovue_split_debug_info target)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE_NAME:${target}> $<TARGET_FILE_NAME:${target}>.debug
    COMMAND ${CMAKE_STRIP} --strip-debug --strip-unneeded $<TARGET_FILE_NAME:${target}>
    COMMAND ${CMAKE_OBJCOPY} --add-gnu-debuglink=$<TARGET_FILE_NAME:${target}>.debug $<TARGET_FILE_NAME:${target}>
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    COMMENT "Splitting the debug information of $<TARGET_FILE_NAME:${target}>"
    VERBATIM)
endfunction()
