// The display-configuration (CCD) API: paths, modes, device names, validation and changes.
#include "LabMachine.h"

#include <windows.h>

#include <algorithm>
#include <vector>

namespace {

// One snapshot of a CCD query: the path and mode arrays, the topology (filled only for database
// queries) and the last API result, which starts at -1 so an unqueried Config never reads as
// ERROR_SUCCESS.
struct Config {
    std::vector<DISPLAYCONFIG_PATH_INFO> paths;
    std::vector<DISPLAYCONFIG_MODE_INFO> modes;
    DISPLAYCONFIG_TOPOLOGY_ID topology{};
    LONG result = -1;
};

// Queries in two calls. GetDisplayConfigBufferSizes reports the counts, the vectors are sized to
// them, and QueryDisplayConfig fills them. If the sizing call fails, both vectors stay empty and
// result holds that error.
Config query(UINT32 flags)
{
    Config config;
    UINT32 pathCount = 0, modeCount = 0;
    config.result = GetDisplayConfigBufferSizes(flags, &pathCount, &modeCount);
    if (config.result != ERROR_SUCCESS)
        return config;
    config.paths.resize(pathCount);
    config.modes.resize(modeCount);
    // The topology pointer is passed only when flags equals QDC_DATABASE_CURRENT exactly. With
    // other flags the API refuses it, as QueryChecksFlagsAndBufferSizes asserts.
    config.result = QueryDisplayConfig(flags, &pathCount, config.paths.data(), &modeCount, config.modes.data(),
                                       flags == QDC_DATABASE_CURRENT ? &config.topology : nullptr);
    // QueryDisplayConfig rewrites the counts to the number of entries it wrote. Shrinking to them
    // keeps size() equal to the valid entries, so apply() hands back only those; this happens
    // whether or not the call succeeded.
    config.paths.resize(pathCount);
    config.modes.resize(modeCount);
    return config;
}

// Hands the whole Config to SetDisplayConfig, with counts taken from the vector sizes, so a mode
// pushed onto modes is included. Every modeInfoIdx in paths must index this same modes vector.
LONG apply(Config& config, UINT32 flags)
{
    return SetDisplayConfig(UINT32(config.paths.size()), config.paths.data(), UINT32(config.modes.size()),
                            config.modes.data(), flags);
}

// Linear search by target id that returns the first match or nullptr. The pointer aims into
// config.paths, so it dangles once paths is resized or pushed to.
DISPLAYCONFIG_PATH_INFO* pathTo(Config& config, UINT32 targetId)
{
    for (DISPLAYCONFIG_PATH_INFO& path : config.paths)
        if (path.targetInfo.id == targetId)
            return &path;
    return nullptr;
}

class DisplayConfigTest : public test::LabMachineTest {};

TEST_F(DisplayConfigTest, ActivePathsShareTheSourceModeOfACloneGroup)
{
    Config config = query(QDC_ONLY_ACTIVE_PATHS);
    ASSERT_EQ(config.result, ERROR_SUCCESS);
    // Five modes for three paths: the panel and the BENQ share one source mode, so there are two
    // source modes beside the three target modes.
    ASSERT_EQ(config.paths.size(), 3u);
    ASSERT_EQ(config.modes.size(), 5u) << "three target modes, two source modes";
    const DISPLAYCONFIG_PATH_INFO* panel = pathTo(config, 256);
    const DISPLAYCONFIG_PATH_INFO* benq = pathTo(config, 257);
    const DISPLAYCONFIG_PATH_INFO* dell = pathTo(config, 4352);
    ASSERT_TRUE(panel && benq && dell);
    // A shared source id and source mode index, with distinct target modes, is what makes the
    // panel and the BENQ one clone group.
    EXPECT_EQ(panel->sourceInfo.modeInfoIdx, benq->sourceInfo.modeInfoIdx);
    EXPECT_EQ(panel->sourceInfo.id, benq->sourceInfo.id);
    EXPECT_NE(panel->targetInfo.modeInfoIdx, benq->targetInfo.modeInfoIdx);
    for (const DISPLAYCONFIG_PATH_INFO* path : {panel, benq, dell}) {
        EXPECT_EQ(path->flags, UINT32(DISPLAYCONFIG_PATH_ACTIVE));
        // The mode indices index modes unchecked. The infoType checks confirm that each one points
        // at an entry of the right kind.
        EXPECT_EQ(config.modes[path->sourceInfo.modeInfoIdx].infoType, DISPLAYCONFIG_MODE_INFO_TYPE_SOURCE);
        EXPECT_EQ(config.modes[path->targetInfo.modeInfoIdx].infoType, DISPLAYCONFIG_MODE_INFO_TYPE_TARGET);
    }
    EXPECT_EQ(panel->targetInfo.outputTechnology, DISPLAYCONFIG_OUTPUT_TECHNOLOGY_DISPLAYPORT_EMBEDDED);
    EXPECT_EQ(dell->targetInfo.outputTechnology, DISPLAYCONFIG_OUTPUT_TECHNOLOGY_DISPLAYPORT_EXTERNAL);
    // The DELL's source starts at x = 1920, right of the clone group's source. With its 3840 width
    // this gives the 5760-wide virtual screen that ValidateOnlyChangesNothing expects.
    EXPECT_EQ(config.modes[dell->sourceInfo.modeInfoIdx].sourceMode.position.x, 1920);
    // Comparing the low parts of the adapter LUIDs shows that the panel and the DELL sit on
    // different adapters.
    EXPECT_NE(panel->sourceInfo.adapterId.LowPart, dell->sourceInfo.adapterId.LowPart);
}

TEST_F(DisplayConfigTest, AllPathsAddEveryOtherPairingOfSourceAndTarget)
{
    const Config config = query(QDC_ALL_PATHS);
    ASSERT_EQ(config.result, ERROR_SUCCESS);
    // Intel: 3 sources x 2 targets; NVIDIA: 4 sources x 3 targets.
    ASSERT_EQ(config.paths.size(), 18u);
    const auto inactive = std::count_if(config.paths.begin(), config.paths.end(),
                                        [](const auto& p) { return !(p.flags & DISPLAYCONFIG_PATH_ACTIVE); });
    // 18 pairings less the 3 active paths leaves 15 inactive.
    EXPECT_EQ(inactive, 15);
    for (const DISPLAYCONFIG_PATH_INFO& path : config.paths) {
        if (path.flags & DISPLAYCONFIG_PATH_ACTIVE)
            continue;
        // An inactive pairing carries no source mode, which
        // SuppliedLayoutMovesAMonitorToASourceOfItsOwn relies on.
        EXPECT_EQ(path.sourceInfo.modeInfoIdx, DISPLAYCONFIG_PATH_MODE_IDX_INVALID);
        // Target 4354 is the one reported unavailable. The unplugged-target case of
        // AnUnappliableConfigurationIsRefusedAndChangesNothing reuses it.
        EXPECT_EQ(path.targetInfo.targetAvailable, path.targetInfo.id == 4354 ? FALSE : TRUE);
    }
}

TEST_F(DisplayConfigTest, DeviceNamesOfSourcesAndTargets)
{
    Config config = query(QDC_ONLY_ACTIVE_PATHS);
    const DISPLAYCONFIG_PATH_INFO* dell = pathTo(config, 4352);
    ASSERT_NE(dell, nullptr);

    DISPLAYCONFIG_SOURCE_DEVICE_NAME source{};
    // The header names the request, the full struct size, and the adapter LUID and source id of
    // the active path. DisplayConfigGetDeviceInfo fills the rest of the struct in place.
    source.header = {DISPLAYCONFIG_DEVICE_INFO_GET_SOURCE_NAME, sizeof(source), dell->sourceInfo.adapterId,
                     dell->sourceInfo.id};
    ASSERT_EQ(DisplayConfigGetDeviceInfo(&source.header), ERROR_SUCCESS);
    EXPECT_STREQ(source.viewGdiDeviceName, L"\\\\.\\DISPLAY4");

    DISPLAYCONFIG_TARGET_DEVICE_NAME target{};
    target.header = {DISPLAYCONFIG_DEVICE_INFO_GET_TARGET_NAME, sizeof(target), dell->targetInfo.adapterId,
                     dell->targetInfo.id};
    ASSERT_EQ(DisplayConfigGetDeviceInfo(&target.header), ERROR_SUCCESS);
    // EDID bytes 8-9 (10 AC) and 10-11 (EE 40) read as little-endian words.
    EXPECT_EQ(target.edidManufactureId, 0xAC10);
    EXPECT_EQ(target.edidProductCodeId, 0x40EE);
    EXPECT_TRUE(target.flags.edidIdsValid);
    EXPECT_TRUE(target.flags.friendlyNameFromEdid);
    EXPECT_STREQ(target.monitorFriendlyDeviceName, L"DELL S2817Q");
    EXPECT_EQ(target.outputTechnology, DISPLAYCONFIG_OUTPUT_TECHNOLOGY_DISPLAYPORT_EXTERNAL);
    EXPECT_STREQ(target.monitorDevicePath,
                 L"\\\\?\\DISPLAY#DEL40EE#5&2a8d8b8d&0&UID4352#{e6f07b5f-ee97-4a90-b076-33f57bf4eaa7}");

    // The negative checks reuse the filled structs. An id that no target has, and a size 4 bytes
    // short of the struct's, each yield ERROR_INVALID_PARAMETER.
    target.header.id = 999;
    EXPECT_EQ(DisplayConfigGetDeviceInfo(&target.header), ERROR_INVALID_PARAMETER);
    source.header.size = sizeof(source) - 4;
    EXPECT_EQ(DisplayConfigGetDeviceInfo(&source.header), ERROR_INVALID_PARAMETER);
}

TEST_F(DisplayConfigTest, QueryChecksFlagsAndBufferSizes)
{
    UINT32 pathCount = 0, modeCount = 0;
    // Asking for all paths and only active paths at once is refused before any buffer is involved.
    EXPECT_EQ(GetDisplayConfigBufferSizes(QDC_ALL_PATHS | QDC_ONLY_ACTIVE_PATHS, &pathCount, &modeCount),
              ERROR_INVALID_PARAMETER);
    std::vector<DISPLAYCONFIG_PATH_INFO> paths(2);
    std::vector<DISPLAYCONFIG_MODE_INFO> modes(8);
    pathCount = 2;
    modeCount = 8;
    // The active configuration has 3 paths and 5 modes. The 8 mode slots are enough, so the 2 path
    // slots alone make the buffer too small.
    EXPECT_EQ(QueryDisplayConfig(QDC_ONLY_ACTIVE_PATHS, &pathCount, paths.data(), &modeCount, modes.data(), nullptr),
              ERROR_INSUFFICIENT_BUFFER);
    DISPLAYCONFIG_TOPOLOGY_ID topology{};
    // pathCount is set again because the failed call may have rewritten it.
    pathCount = 2;
    EXPECT_EQ(QueryDisplayConfig(QDC_ONLY_ACTIVE_PATHS, &pathCount, paths.data(), &modeCount, modes.data(), &topology),
              ERROR_INVALID_PARAMETER)
        << "the topology comes only with the database";
}

TEST_F(DisplayConfigTest, DatabaseHoldsTheSavedLayoutAndItsTopology)
{
    Config database = query(QDC_DATABASE_CURRENT);
    ASSERT_EQ(database.result, ERROR_SUCCESS);
    EXPECT_EQ(database.topology, DISPLAYCONFIG_TOPOLOGY_EXTEND);
    EXPECT_EQ(database.paths.size(), 3u);

    // Empty arrays with a topology flag let the system build the clone layout itself.
    // SDC_SAVE_TO_DATABASE is what makes the next database query report CLONE.
    ASSERT_EQ(SetDisplayConfig(0, nullptr, 0, nullptr, SDC_APPLY | SDC_TOPOLOGY_CLONE | SDC_SAVE_TO_DATABASE),
              ERROR_SUCCESS);
    database = query(QDC_DATABASE_CURRENT);
    EXPECT_EQ(database.topology, DISPLAYCONFIG_TOPOLOGY_CLONE);
}

TEST_F(DisplayConfigTest, ValidateOnlyChangesNothing)
{
    Config config = query(QDC_ONLY_ACTIVE_PATHS);
    DISPLAYCONFIG_PATH_INFO* dell = pathTo(config, 4352);
    // The source mode and the target's active size are both set to 2560x1440, so the supplied
    // paths agree with each other.
    config.modes[dell->sourceInfo.modeInfoIdx].sourceMode.width = 2560;
    config.modes[dell->sourceInfo.modeInfoIdx].sourceMode.height = 1440;
    config.modes[dell->targetInfo.modeInfoIdx].targetMode.targetVideoSignalInfo.activeSize = {2560, 1440};
    const sim::DisplayLayout before = state().layout();

    // SDC_VALIDATE only checks the configuration. The DELL's layout entry keeps its 3840 width,
    // the virtual screen stays 5760 wide and no change is recorded.
    EXPECT_EQ(apply(config, SDC_VALIDATE | SDC_USE_SUPPLIED_DISPLAY_CONFIG), ERROR_SUCCESS);
    EXPECT_EQ(state().layout().at(1).settings.mode.width, 3840u);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 5760);
    EXPECT_TRUE(displays().changes().empty());

    // Applying the same configuration takes effect and records exactly one change.
    ASSERT_EQ(apply(config, SDC_APPLY | SDC_USE_SUPPLIED_DISPLAY_CONFIG), ERROR_SUCCESS);
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    // \\.\DISPLAY4 is the GDI name of the DELL's source, as DeviceNamesOfSourcesAndTargets checks.
    ASSERT_TRUE(EnumDisplaySettingsW(L"\\\\.\\DISPLAY4", ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(mode.dmPelsWidth, 2560u);
    EXPECT_EQ(displays().changes().size(), 1u);
}

TEST_F(DisplayConfigTest, AnUnappliableConfigurationIsRefusedAndChangesNothing)
{
    // Each case has a trace label, a function that corrupts a freshly queried Config, the flags
    // for apply() and the expected error. Input that is well formed but cannot be shown gets
    // ERROR_GEN_FAILURE; malformed input or conflicting flags get ERROR_INVALID_PARAMETER.
    struct Case {
        const char* what;
        // spoil is a plain function pointer, so each lambda in the table must capture nothing.
        void (*spoil)(Config&);
        UINT32 flags;
        LONG answer;
    };
    const Case cases[] = {
        {"a size the monitor lacks",
         [](Config& c) {
             DISPLAYCONFIG_PATH_INFO* dell = pathTo(c, 4352);
             // 1600x900 is not among the DELL's modes; ModeRotationAndCloneChangesFromTheMachine
             // gets UnsupportedMode for the same size.
             c.modes[dell->sourceInfo.modeInfoIdx].sourceMode.width = 1600;
             c.modes[dell->sourceInfo.modeInfoIdx].sourceMode.height = 900;
         },
         SDC_APPLY | SDC_USE_SUPPLIED_DISPLAY_CONFIG, ERROR_GEN_FAILURE},
        {"two sources overlapping",
         [](Config& c) { c.modes[pathTo(c, 4352)->sourceInfo.modeInfoIdx].sourceMode.position.x = 1000; },
         SDC_APPLY | SDC_USE_SUPPLIED_DISPLAY_CONFIG, ERROR_GEN_FAILURE},
        {"no source at the origin",
         [](Config& c) {
             // Moving every source 5000 down keeps them apart but leaves none at the origin.
             for (auto& m : c.modes)
                 if (m.infoType == DISPLAYCONFIG_MODE_INFO_TYPE_SOURCE)
                     m.sourceMode.position.y += 5000;
         },
         SDC_APPLY | SDC_USE_SUPPLIED_DISPLAY_CONFIG, ERROR_GEN_FAILURE},
        {"a target that is unplugged",
         [](Config& c) {
             DISPLAYCONFIG_PATH_INFO* dell = pathTo(c, 4352);
             // The path is pointed at the unavailable target 4354. Its target mode index is
             // cleared because the DELL's target mode does not belong to that target.
             dell->targetInfo.id = 4354;
             dell->targetInfo.modeInfoIdx = DISPLAYCONFIG_PATH_MODE_IDX_INVALID;
         },
         SDC_APPLY | SDC_USE_SUPPLIED_DISPLAY_CONFIG, ERROR_GEN_FAILURE},
        {"a target of no adapter", [](Config& c) { pathTo(c, 4352)->targetInfo.id = 77; },
         SDC_APPLY | SDC_USE_SUPPLIED_DISPLAY_CONFIG, ERROR_INVALID_PARAMETER},
        {"a mode index out of range", [](Config& c) { pathTo(c, 4352)->sourceInfo.modeInfoIdx = 40; },
         SDC_APPLY | SDC_USE_SUPPLIED_DISPLAY_CONFIG, ERROR_INVALID_PARAMETER},
        {"a target mode as source mode",
         [](Config& c) { pathTo(c, 4352)->sourceInfo.modeInfoIdx = pathTo(c, 4352)->targetInfo.modeInfoIdx; },
         SDC_APPLY | SDC_USE_SUPPLIED_DISPLAY_CONFIG, ERROR_INVALID_PARAMETER},
        {"clone members turned differently",
         [](Config& c) { pathTo(c, 257)->targetInfo.rotation = DISPLAYCONFIG_ROTATION_ROTATE90; },
         SDC_APPLY | SDC_USE_SUPPLIED_DISPLAY_CONFIG, ERROR_GEN_FAILURE},
        {"no path active",
         [](Config& c) {
             for (auto& p : c.paths)
                 p.flags = 0;
         },
         SDC_APPLY | SDC_USE_SUPPLIED_DISPLAY_CONFIG, ERROR_INVALID_PARAMETER},
        {"apply and validate at once", [](Config&) {}, SDC_APPLY | SDC_VALIDATE | SDC_USE_SUPPLIED_DISPLAY_CONFIG,
         ERROR_INVALID_PARAMETER},
        {"supplied paths with a topology", [](Config&) {}, SDC_APPLY | SDC_USE_SUPPLIED_DISPLAY_CONFIG | SDC_TOPOLOGY_EXTEND,
         ERROR_INVALID_PARAMETER},
    };
    const sim::DisplayLayout before = state().layout();
    // Every case starts from a fresh query, so one case's corruption cannot carry into the next.
    // After each case, the settings and monitors of every layout entry must still equal those
    // taken before the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Config config = query(QDC_ONLY_ACTIVE_PATHS);
        c.spoil(config);
        EXPECT_EQ(apply(config, c.flags), c.answer);
        const sim::DisplayLayout after = state().layout();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].settings, before[i].settings);
            EXPECT_EQ(after[i].monitors, before[i].monitors);
        }
    }
    // No case may record a change, which also means no case applied part of its configuration.
    EXPECT_TRUE(displays().changes().empty());
}

TEST_F(DisplayConfigTest, SuppliedLayoutMovesAMonitorToASourceOfItsOwn)
{
    // Take the BENQ out of the clone group: it gets a free Intel source right of the DELL.
    Config all = query(QDC_ALL_PATHS);
    Config config = query(QDC_ONLY_ACTIVE_PATHS);
    // A copy of the BENQ path, edited here and written back over the original at the end.
    DISPLAYCONFIG_PATH_INFO benq = *pathTo(config, 257);
    // Among all pairings, the one of target 257 with source 1 supplies the adapter and source id
    // of the new path.
    const auto freePath = std::find_if(all.paths.begin(), all.paths.end(), [&](const auto& p) {
        return p.targetInfo.id == 257 && p.sourceInfo.id == 1;
    });
    ASSERT_NE(freePath, all.paths.end());
    benq.sourceInfo = freePath->sourceInfo;
    // An inactive pairing has no source mode index, so the panel's clone source mode serves as a
    // template for the new source mode.
    DISPLAYCONFIG_MODE_INFO source = config.modes[benq.sourceInfo.modeInfoIdx == DISPLAYCONFIG_PATH_MODE_IDX_INVALID
                                                      ? pathTo(config, 256)->sourceInfo.modeInfoIdx
                                                      : benq.sourceInfo.modeInfoIdx];
    // The template becomes source 1, 1920x1080, placed at x = 5760, the right edge of the
    // 5760-wide desktop.
    source.id = 1;
    source.sourceMode.width = 1920;
    source.sourceMode.height = 1080;
    source.sourceMode.position = POINTL{5760, 0};
    // The index is read before push_back, so it is the slot the new mode will occupy.
    benq.sourceInfo.modeInfoIdx = UINT32(config.modes.size());
    benq.flags = DISPLAYCONFIG_PATH_ACTIVE;
    config.modes.push_back(source);
    // Sets the BENQ target mode to 144 Hz; the DISPLAY2 check reads this rate back.
    config.modes[benq.targetInfo.modeInfoIdx].targetMode.targetVideoSignalInfo.vSyncFreq = {144, 1};
    *pathTo(config, 257) = benq;

    // SDC_SAVE_TO_DATABASE makes the layout persist, which the ENUM_REGISTRY_SETTINGS check sees.
    ASSERT_EQ(apply(config, SDC_APPLY | SDC_USE_SUPPLIED_DISPLAY_CONFIG | SDC_SAVE_TO_DATABASE), ERROR_SUCCESS);
    // The panel, the DELL and now the BENQ each have a desktop of their own, so the monitor count
    // is three.
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 3);
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    ASSERT_TRUE(EnumDisplaySettingsW(L"\\\\.\\DISPLAY2", ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(mode.dmPosition.x, 5760);
    EXPECT_EQ(mode.dmDisplayFrequency, 144u) << "the rate of the supplied target mode";
    ASSERT_TRUE(EnumDisplaySettingsW(L"\\\\.\\DISPLAY2", ENUM_REGISTRY_SETTINGS, &mode));
    EXPECT_EQ(mode.dmPosition.x, 5760) << "saved to the database and the registry";
}

TEST_F(DisplayConfigTest, TopologiesCloneAndExtend)
{
    ASSERT_EQ(SetDisplayConfig(0, nullptr, 0, nullptr, SDC_APPLY | SDC_TOPOLOGY_EXTEND), ERROR_SUCCESS);
    // The clone group splits and the idle monitor joins, each on a source of its own.
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 4);
    EXPECT_EQ(query(QDC_ONLY_ACTIVE_PATHS).paths.size(), 4u);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1920 + 3840 + 1920 + 1920);

    ASSERT_EQ(SetDisplayConfig(0, nullptr, 0, nullptr, SDC_APPLY | SDC_TOPOLOGY_CLONE), ERROR_SUCCESS);
    // The primary source's adapter shows one desktop on both its monitors; the rest is off.
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
    EXPECT_EQ(query(QDC_ONLY_ACTIVE_PATHS).paths.size(), 2u);

    // SDC_VALIDATE with a topology checks the topology without switching to it, so the clone's two
    // paths remain.
    ASSERT_EQ(SetDisplayConfig(0, nullptr, 0, nullptr, SDC_VALIDATE | SDC_TOPOLOGY_INTERNAL), ERROR_SUCCESS);
    EXPECT_EQ(query(QDC_ONLY_ACTIVE_PATHS).paths.size(), 2u) << "validation alone";
    ASSERT_EQ(SetDisplayConfig(0, nullptr, 0, nullptr, SDC_APPLY | SDC_TOPOLOGY_EXTERNAL), ERROR_SUCCESS);
    const Config external = query(QDC_ONLY_ACTIVE_PATHS);
    EXPECT_EQ(external.paths.size(), 3u);
    // const_cast only because pathTo takes a non-const Config; the result is only compared with
    // nullptr.
    EXPECT_EQ(pathTo(const_cast<Config&>(external), 256), nullptr) << "the internal panel is off";
}

// A monitor whose description lists no mode it accepts.
class NoModesMonitorTest : public test::MachineTest {
protected:
    // One adapter with two sources: "main" is active in its one mode, and "blank" is connected but
    // inactive with an empty mode list.
    NoModesMonitorTest()
        : MachineTest(1.0, R"(<machine name="no-modes"><displays>
  <adapter name="Basic" sources="2">
    <monitor id="main" target="256" mode="1920x1080@60"><modes>1920x1080@60</modes></monitor>
    <monitor id="blank" target="257" active="false"><modes></modes></monitor>
  </adapter>
</displays></machine>)")
    {
    }
};

TEST_F(NoModesMonitorTest, LeavingItsModeToTheSystemIsRefused)
{
    Config all = query(QDC_ALL_PATHS);
    Config config = query(QDC_ONLY_ACTIVE_PATHS);
    ASSERT_EQ(all.result, ERROR_SUCCESS);
    ASSERT_EQ(config.paths.size(), 1u);
    // Picks a pairing of the blank target with the source that the active main path does not use.
    const auto free = std::find_if(all.paths.begin(), all.paths.end(), [&](const auto& p) {
        return p.targetInfo.id == 257 && p.sourceInfo.id != config.paths[0].sourceInfo.id;
    });
    ASSERT_NE(free, all.paths.end());
    DISPLAYCONFIG_PATH_INFO blank = *free;
    blank.flags = DISPLAYCONFIG_PATH_ACTIVE;
    // Both mode indices are invalid, so the system has to choose modes. Even with
    // SDC_ALLOW_CHANGES there is no mode to choose, so the apply fails and the monitor count stays
    // 1.
    blank.sourceInfo.modeInfoIdx = DISPLAYCONFIG_PATH_MODE_IDX_INVALID;
    blank.targetInfo.modeInfoIdx = DISPLAYCONFIG_PATH_MODE_IDX_INVALID;
    config.paths.push_back(blank);
    EXPECT_EQ(apply(config, SDC_APPLY | SDC_USE_SUPPLIED_DISPLAY_CONFIG | SDC_ALLOW_CHANGES), ERROR_GEN_FAILURE);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
}

TEST_F(NoModesMonitorTest, AttachingItsSourceIsRefused)
{
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    mode.dmFields = DM_POSITION;
    mode.dmPosition = POINTL{1920, 0};
    // Only DM_POSITION is given, so a mode for the blank monitor's source would have to be chosen.
    // It has none, hence DISP_CHANGE_BADMODE.
    EXPECT_EQ(ChangeDisplaySettingsExW(L"\\\\.\\DISPLAY2", &mode, nullptr, 0, nullptr), DISP_CHANGE_BADMODE);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
}

} // namespace
