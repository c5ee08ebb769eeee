# On Windows the Win32 API is the system's own; product code links its import libraries.
add_library(monovue_win32 INTERFACE)
target_compile_definitions(monovue_win32 INTERFACE UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
target_link_libraries(monovue_win32 INTERFACE user32 gdi32 advapi32 shell32 shlwapi ole32 oleaut32 comctl32 version)
add_library(monovue::win32 ALIAS monovue_win32)

# Debian ships pugixml for the host only, so the cross build compiles it from source
# (tools/fetch-pugixml-source.sh unpacks Debian's source package).
if(NOT MONOVUE_PUGIXML_SOURCE_DIR)
  message(FATAL_ERROR "Set MONOVUE_PUGIXML_SOURCE_DIR to an unpacked pugixml source tree")
endif()
add_library(pugixml STATIC ${MONOVUE_PUGIXML_SOURCE_DIR}/src/pugixml.cpp)
target_include_directories(pugixml PUBLIC ${MONOVUE_PUGIXML_SOURCE_DIR}/src)
add_library(pugixml::pugixml ALIAS pugixml)

if(MINGW)
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()
