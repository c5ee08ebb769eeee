# MONOVUE_UNITY_BUILD=ON: every target compiles its files in batches of MONOVUE_UNITY_BATCH_SIZE,
# one compiler run per batch, so the headers a batch shares are parsed once instead of once per
# file. The Windows builds spend nearly all their time parsing <windows.h> and the standard
# headers, so tools/build-windows.sh builds this way, and so do CI's sanitizer builds
# (tools/clang-build.sh, when MONOVUE_UNITY_BUILD=ON is in the environment). A person's Linux build
# does not: a compiler cache serves its rebuilds better, and only a file compiled alone shows that
# it misses an include another file of its batch happens to bring in.
option(MONOVUE_UNITY_BUILD "Compile each target's files in batches" OFF)
set(MONOVUE_UNITY_BATCH_SIZE 16 CACHE STRING "Files per batch of a unity build")
# ON batches the product's libraries on Linux too, as cmake/UnityGroups.cmake groups them; OFF
# compiles them file by file, as tools/unity-groups.py needs.
option(MONOVUE_UNITY_PRODUCT_GROUPS "Batch the product's libraries on Linux by their groups" OFF)
if(MONOVUE_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${MONOVUE_UNITY_BATCH_SIZE})
endif()

# Files compiled alone in a unity build, relative to the project's folder: each gives a file-local
# name (in an anonymous namespace) that another file of its target gives too, or needs a header
# that another file includes with other settings. A file added to this list builds as before; a
# target whose files should never be batched sets its UNITY_BUILD property OFF. The product's files
# give their file-local names names of their own instead: a file compiled alone costs the Windows
# builds a whole parse of <windows.h> and the standard headers (5-12 s each), so none is listed.
set(MONOVUE_UNITY_STANDALONE_SOURCES "")

# The same for the Linux build, whose batches CI's sanitizer builds compile: the simulated
# machine, the Win32 layer over it, the tests and the tools, and the product's libraries batched by
# their groups (cmake/UnityGroups.cmake), which put files side by side that the Windows batches keep
# apart. The Win32 layer's few files that
# include a system header (libjpeg, the sockets) are here too: it gives names the Win32 headers
# define other meanings.
set(MONOVUE_UNITY_STANDALONE_LINUX_SOURCES
  platform/src/gdi/JpegFiles.cpp
  platform/src/sockets/Winsock.cpp
  plugins/appsync/AppTuningFile.cpp
  plugins/appsync/AppWindows.cpp
  plugins/appsync/ForegroundApp.cpp
  sdk/vendors/IntelControlDDCDriver.cpp
  sdk/vendors/IntelControlDisplay.cpp
  sdk/vendors/IntelNODDCDriverColor.cpp
  tests/appsync/ActionEngineTest.cpp
  tests/appsync/AppStoreTest.cpp
  tests/brandhotkeys/FeatureCyclesTest.cpp
  tests/bridge/SMSCDriverTest.cpp
  tests/browser/ConfirmationPageTest.cpp
  tests/browser/LoopbackServerIdleTest.cpp
  tests/ddc/SDKNativeDrvTest.cpp
  tests/ddcci/DdcCiFaultsTest.cpp
  tests/ddcci/DdcCiLinkTest.cpp
  tests/displays/BrandDisplayPreferenceTest.cpp
  tests/displays/DisplayEnumeratorTest.cpp
  tests/graphics/GdiplusDrawingTest.cpp
  tests/memory/FileMappingTest.cpp
  tests/partition/EditorOnDefaultMachineTest.cpp
  tests/partition/PartitionBrandTest.cpp
  tests/partition/PartitionMgrOnDefaultMachineTest.cpp
  tests/partition/SendToPanelArrangementTest.cpp
  tests/partition/SendToPanelTargetingTest.cpp
  tests/pipes/NamedPipeTest.cpp
  tests/presets/PlaytoneTest.cpp
  tests/presets/PresetEndToEndTest.cpp
  tests/presets/PresetPluginFixture.cpp
  tests/processes/ProcessDpiAwarenessTest.cpp
  tests/sdk/AmdBackEndTest.cpp
  tests/sdk/AmdColorTest.cpp
  tests/sdk/IntelControlBackEndTest.cpp
  tests/sdk/IntelControlColorTest.cpp
  tests/sdk/IntelDdcTest.cpp
  tests/sdk/IntelEnumerationTest.cpp
  tests/sdk/IntelServerHabitsTest.cpp
  tests/sdk/NvidiaBackEndTest.cpp
  tests/sdk/SdkLogTest.cpp
  tests/ui/DdcPageTest.cpp
  tests/ui/DialogDpiTest.cpp
  tests/ui/HotkeyEditorTest.cpp
  tests/window/UserInputTest.cpp
  tests/window/WindowPlacementTest.cpp
  tests/window/WorkAreasTest.cpp
  tools/probe/DdcProbe.cpp
  ui/maindialog/MainDialogPageMethods.cpp
  ui/presenter/Presenter.cpp
  ui/viewmodels/VM_Tavo.cpp)
if(NOT WIN32)
  list(APPEND MONOVUE_UNITY_STANDALONE_SOURCES ${MONOVUE_UNITY_STANDALONE_LINUX_SOURCES})
endif()

# monovue_unity_group(<target> <files...>): files of a product library that a Linux unity build
# may batch together, as cmake/UnityGroups.cmake (written by tools/unity-groups.py) lists them.
function(monovue_unity_group target)
  get_property(count GLOBAL PROPERTY MONOVUE_UNITY_GROUP_COUNT_${target})
  if(NOT count)
    set(count 0)
  endif()
  set_property(GLOBAL PROPERTY MONOVUE_UNITY_GROUP_${target}_${count} ${ARGN})
  math(EXPR count "${count} + 1")
  set_property(GLOBAL PROPERTY MONOVUE_UNITY_GROUP_COUNT_${target} ${count})
endfunction()
include(UnityGroups)

# monovue_unity_groups(<target> <sources> <missing variable>): batches the target's files by its
# groups, at most MONOVUE_UNITY_BATCH_SIZE to a batch; files in no group compile alone. Listed
# files the target does not compile are added to the missing variable.
function(monovue_unity_groups target sources missing_variable)
  get_property(count GLOBAL PROPERTY MONOVUE_UNITY_GROUP_COUNT_${target})
  set(missing ${${missing_variable}})
  set_target_properties(${target} PROPERTIES UNITY_BUILD_MODE GROUP)
  math(EXPR last "${count} - 1")
  foreach(group RANGE ${last})
    get_property(files GLOBAL PROPERTY MONOVUE_UNITY_GROUP_${target}_${group})
    set(index 0)
    foreach(file ${files})
      if(NOT ${PROJECT_SOURCE_DIR}/${file} IN_LIST sources)
        list(APPEND missing ${file})
        continue()
      endif()
      math(EXPR batch "${index} / ${MONOVUE_UNITY_BATCH_SIZE}")
      set_source_files_properties(${PROJECT_SOURCE_DIR}/${file} TARGET_DIRECTORY ${target}
                                  PROPERTIES UNITY_GROUP ${target}_${group}_${batch})
      math(EXPR index "${index} + 1")
    endforeach()
  endforeach()
  set(${missing_variable} ${missing} PARENT_SCOPE)
endfunction()

# monovue_unity_standalone_sources(<folder>): marks the listed files of every target made in the
# folder or below it to be compiled alone.
function(monovue_unity_standalone_sources folder)
  set(standalone ${MONOVUE_UNITY_STANDALONE_SOURCES})
  list(TRANSFORM standalone PREPEND ${PROJECT_SOURCE_DIR}/)
  set(found "")
  set(ungrouped "")
  monovue_targets_below(${folder} targets)
  foreach(target ${targets})
    get_target_property(sources ${target} SOURCES)
    if(NOT sources)
      continue()
    endif()
    get_target_property(target_folder ${target} SOURCE_DIR)
    set(absolute_sources "")
    foreach(source ${sources})
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${target_folder} NORMALIZE)
      list(APPEND absolute_sources ${source})
    endforeach()
    # A batch is one member of a library's archive, so a Linux test program that takes one file of
    # a product library (or of a stand-in for a part it does not link) takes the whole batch, and
    # with it definitions it gives itself and references to parts it does not link. So there a
    # product library batches only files that exactly the same programs take (its groups), and
    # the other libraries outside the simulated machine and the Win32 layer (whose files refer
    # only to each other) compile file by file; every program's own files are batched.
    get_target_property(kind ${target} TYPE)
    get_property(grouped GLOBAL PROPERTY MONOVUE_UNITY_GROUP_COUNT_${target})
    if(NOT WIN32 AND kind STREQUAL "STATIC_LIBRARY"
       AND NOT target_folder MATCHES "^${PROJECT_SOURCE_DIR}/(sim|platform)(/|$)")
      if(grouped AND MONOVUE_UNITY_PRODUCT_GROUPS)
        monovue_unity_groups(${target} "${absolute_sources}" ungrouped)
      else()
        set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
      endif()
    endif()
    foreach(source ${absolute_sources})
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
  if(ungrouped)
    message(FATAL_ERROR "cmake/UnityGroups.cmake groups files their library does not compile: ${ungrouped}; "
                        "write it again with tools/unity-groups.py")
  endif()
endfunction()
