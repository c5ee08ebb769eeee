# MONOVUE_UNITY_BUILD=ON: every target compiles its files in batches of MONOVUE_UNITY_BATCH_SIZE,
# one compiler run per batch, so the headers a batch shares are parsed once instead of once per
# file. The Windows builds spend nearly all their time parsing <windows.h> and the standard
# headers, so tools/build-windows.sh builds this way; a person's Linux build does not, as a
# compiler cache serves its rebuilds better.
option(MONOVUE_UNITY_BUILD "Compile each target's files in batches" OFF)
set(MONOVUE_UNITY_BATCH_SIZE 16 CACHE STRING "Files per batch of a unity build")
if(MONOVUE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${MONOVUE_UNITY_BATCH_SIZE})
endif()

# Files compiled alone in a unity build, relative to the project's folder: each gives a file-local
# name (in an anonymous namespace) that another file of its target gives too, or needs a header
# that another file includes with other settings. A file added to this list builds as before; a
# target whose files should never be batched sets its UNITY_BUILD property OFF.
set(MONOVUE_UNITY_STANDALONE_SOURCES
  plugins/appsync/AppID.cpp
  plugins/appsync/ForegroundApp.cpp
  plugins/appsync/AppSyncStoreFiles.cpp
  plugins/appsync/AppTuningFile.cpp
  plugins/appsync/AppWindows.cpp
  plugins/appsync/PackagedApps.cpp
  plugins/appsync/ProcessInfo.cpp
  plugins/appsync/ShellItems.cpp
  plugins/displays/DisplaySettings.cpp
  plugins/partition/PartitionCommands.cpp
  sdk/Driver.cpp
  sdk/EdidText.cpp
  sdk/SMSCDriver.cpp
  sdk/VideoControllerInfo.cpp
  sdk/vendors/AMDDriver.cpp
  sdk/vendors/AMDNODDCDriver.cpp
  sdk/vendors/AMDNODDCDriverColor.cpp
  sdk/vendors/IntelControlDDCDriver.cpp
  sdk/vendors/IntelControlDisplay.cpp
  sdk/vendors/IntelControlDriver.cpp
  sdk/vendors/IntelControlEnumDriver.cpp
  sdk/vendors/IntelControlNODDCDriver.cpp
  sdk/vendors/IntelDDCDriver.cpp
  sdk/vendors/IntelDisplay.cpp
  sdk/vendors/IntelDisplayColor.cpp
  sdk/vendors/IntelDriver.cpp
  sdk/vendors/IntelEnumDriver.cpp
  sdk/vendors/IntelNODDCDriver.cpp
  sdk/vendors/NVDriver.cpp
  sdk/vendors/NVNODDCDriver.cpp
  sdk/vendors/VendorDisplay.cpp
  ui/presenter/HtmlPresenter.cpp
  ui/viewmodels/AppSyncVM_TAVO.cpp
  ui/viewmodels/SelectDispSetting_Tavo.cpp
  ui/viewmodels/VM_Tavo.cpp)

# monovue_unity_standalone_sources(<folder>): marks the listed files of every target made in the
# folder or below it to be compiled alone.
function(monovue_unity_standalone_sources folder)
  set(standalone ${MONOVUE_UNITY_STANDALONE_SOURCES})
  list(TRANSFORM standalone PREPEND ${PROJECT_SOURCE_DIR}/)
  set(found "")
  monovue_targets_below(${folder} targets)
  foreach(target ${targets})
    get_target_property(sources ${target} SOURCES)
    if(NOT sources)
      continue()
    endif()
    get_target_property(target_folder ${target} SOURCE_DIR)
    foreach(source ${sources})
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${target_folder} NORMALIZE)
      if(source IN_LIST standalone)
        set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        list(APPEND found ${source})
      endif()
    endforeach()
  endforeach()
  # A file renamed or moved would otherwise join a batch again unnoticed, and its clash surface
  # later as a redefinition inside a generated batch file.
  set(missing "")
  foreach(listed ${MONOVUE_UNITY_STANDALONE_SOURCES})
    if(NOT ${PROJECT_SOURCE_DIR}/${listed} IN_LIST found)
      list(APPEND missing ${listed})
    endif()
  endforeach()
  if(missing)
    message(FATAL_ERROR "cmake/UnityBuild.cmake lists files to compile alone that no target compiles: "
                        "${missing}; mend their paths in MONOVUE_UNITY_STANDALONE_SOURCES")
  endif()
endfunction()
