// Display modes: reading them and changing them with ChangeDisplaySettingsEx, and what the
// display configuration says afterwards.
#include "LabMachine.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

// Fixture helpers for building DEVMODEW requests and reading modes back.
class DisplaySettingsTest : public test::LabMachineTest {
protected:
    // Reads the current mode, or the saved one with ENUM_REGISTRY_SETTINGS. A failed read records
    // a non-fatal failure and returns a zeroed mode, so its width reads as 0.
    static DEVMODEW current(const wchar_t* device, DWORD which = ENUM_CURRENT_SETTINGS)
    {
        DEVMODEW mode{};
        // dmSize must be set before the call, or EnumDisplaySettingsW cannot tell which structure
        // version it was given.
        mode.dmSize = sizeof(mode);
        EXPECT_TRUE(EnumDisplaySettingsW(device, which, &mode)) << device;
        return mode;
    }

    // Builds a zeroed mode in which dmFields names the members that ChangeDisplaySettingsEx should
    // use. Members not named are ignored even when they hold values.
    static DEVMODEW request(DWORD fields, DWORD width, DWORD height, DWORD rate = 0)
    {
        DEVMODEW mode{};
        mode.dmSize = sizeof(mode);
        mode.dmFields = fields;
        mode.dmPelsWidth = width;
        mode.dmPelsHeight = height;
        mode.dmDisplayFrequency = rate;
        return mode;
    }

    // Lists modes by index until the enumeration fails. Each is formatted as
    // "WxH@rate/orientation", for example "1920x1080@60/0". The same structure is reused, and
    // dmSize is set only once.
    static std::vector<std::wstring> modeList(const wchar_t* device, DWORD flags = 0)
    {
        std::vector<std::wstring> modes;
        DEVMODEW mode{};
        mode.dmSize = sizeof(mode);
        for (DWORD i = 0; EnumDisplaySettingsExW(device, i, &mode, flags); ++i)
            modes.push_back(std::to_wstring(mode.dmPelsWidth) + L"x" + std::to_wstring(mode.dmPelsHeight) + L"@" +
                            std::to_wstring(mode.dmDisplayFrequency) + L"/" + std::to_wstring(mode.dmDisplayOrientation));
        return modes;
    }

    // The source mode and target mode of the active path of a target, as the display
    // configuration reports them.
    struct ActivePath {
        // The active path, its source mode (desktop size and position) and the signal sent to the
        // monitor.
        DISPLAYCONFIG_PATH_INFO path;
        DISPLAYCONFIG_SOURCE_MODE source;
        DISPLAYCONFIG_VIDEO_SIGNAL_INFO signal;
    };
    static ActivePath activePath(UINT32 targetId)
    {
        UINT32 pathCount = 0, modeCount = 0;
        // The buffer sizes come first, because QueryDisplayConfig needs arrays at least that
        // large.
        EXPECT_EQ(GetDisplayConfigBufferSizes(QDC_ONLY_ACTIVE_PATHS, &pathCount, &modeCount), ERROR_SUCCESS);
        std::vector<DISPLAYCONFIG_PATH_INFO> paths(pathCount);
        std::vector<DISPLAYCONFIG_MODE_INFO> modes(modeCount);
        EXPECT_EQ(QueryDisplayConfig(QDC_ONLY_ACTIVE_PATHS, &pathCount, paths.data(), &modeCount, modes.data(), nullptr),
                  ERROR_SUCCESS);
        // The first path whose target id matches is returned. modes.at rejects an index past the
        // mode array by throwing instead of reading past it.
        for (const DISPLAYCONFIG_PATH_INFO& path : paths)
            if (path.targetInfo.id == targetId)
                return ActivePath{path, modes.at(path.sourceInfo.modeInfoIdx).sourceMode,
                                  modes.at(path.targetInfo.modeInfoIdx).targetMode.targetVideoSignalInfo};
        // When no path matches, the test fails non-fatally and gets a zeroed value.
        ADD_FAILURE() << "no active path to target " << targetId;
        return {};
    }
};

TEST_F(DisplaySettingsTest, CurrentAndRegistrySettingsOfEachSource)
{
    const DEVMODEW primary = current(nullptr);
    EXPECT_EQ(primary.dmPelsWidth, 1920u);
    EXPECT_EQ(primary.dmPelsHeight, 1080u);
    EXPECT_EQ(primary.dmDisplayFrequency, 60u);
    EXPECT_EQ(primary.dmBitsPerPel, 32u);
    // Only these four bits must be set; other dmFields bits may or may not be present.
    EXPECT_EQ(primary.dmFields & (DM_POSITION | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYORIENTATION),
              DWORD(DM_POSITION | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYORIENTATION));
    const DEVMODEW dell = current(L"\\\\.\\DISPLAY4");
    // The Dell source sits to the right of the 1920-wide primary.
    EXPECT_EQ(dell.dmPosition.x, 1920);
    EXPECT_EQ(dell.dmPosition.y, 0);
    EXPECT_EQ(dell.dmPelsWidth, 3840u);
    EXPECT_EQ(current(L"\\\\.\\DISPLAY4", ENUM_REGISTRY_SETTINGS).dmPelsWidth, 3840u);

    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    // \\.\DISPLAY5 has a monitor but is not on the desktop, so it has no current mode.
    EXPECT_FALSE(EnumDisplaySettingsW(L"\\\\.\\DISPLAY5", ENUM_CURRENT_SETTINGS, &mode)) << "not on the desktop";
    EXPECT_FALSE(EnumDisplaySettingsW(L"\\\\.\\DISPLAY9", ENUM_CURRENT_SETTINGS, &mode));
}

TEST_F(DisplaySettingsTest, ModeListsOfACloneGroupHoldWhatEveryMonitorTakes)
{
    // The clone group offers only the modes that both panel and benq list. Panel's 1920x1080@60,48
    // and benq's 1920x1080@144,120,60 share only 60, and 1600x900 and 1680x1050 each appear on one
    // side only, which leaves these three.
    EXPECT_EQ(modeList(L"\\\\.\\DISPLAY1"),
              (std::vector<std::wstring>{L"1920x1080@60/0", L"1280x720@60/0", L"1024x768@60/0"}));
    // The idle monitor's modes are listed under the source it is listed under.
    EXPECT_EQ(modeList(L"\\\\.\\DISPLAY5").size(), 3u);
    // \\.\DISPLAY6 has no monitor, so it lists no modes.
    EXPECT_TRUE(modeList(L"\\\\.\\DISPLAY6").empty());
    // With EDS_ROTATEDMODE each of the three modes appears in all four orientations, giving 12.
    EXPECT_EQ(modeList(L"\\\\.\\DISPLAY1", EDS_ROTATEDMODE).size(), 12u);
}

TEST_F(DisplaySettingsTest, ModeChangeIsRaisedAndTheDisplayConfigurationAgrees)
{
    // 2560x1440@60 is in Dell's mode list. CDS_UPDATEREGISTRY also makes it the saved mode.
    DEVMODEW mode = request(DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY, 2560, 1440, 60);
    ASSERT_EQ(ChangeDisplaySettingsExW(L"\\\\.\\DISPLAY4", &mode, nullptr, CDS_UPDATEREGISTRY, nullptr),
              DISP_CHANGE_SUCCESSFUL);

    const DEVMODEW now = current(L"\\\\.\\DISPLAY4");
    EXPECT_EQ(now.dmPelsWidth, 2560u);
    EXPECT_EQ(now.dmPelsHeight, 1440u);
    EXPECT_EQ(current(L"\\\\.\\DISPLAY4", ENUM_REGISTRY_SETTINGS).dmPelsWidth, 2560u);
    // 4352 is the Dell monitor's target id in the machine description.
    const ActivePath path = activePath(4352);
    EXPECT_EQ(path.source.width, now.dmPelsWidth);
    EXPECT_EQ(path.source.height, now.dmPelsHeight);
    EXPECT_EQ(path.source.position.x, now.dmPosition.x);
    EXPECT_EQ(path.signal.activeSize.cx, 2560u);
    // The refresh rate is a rational number; integer division turns, for example, 60/1 into 60.
    EXPECT_EQ(path.signal.vSyncFreq.Numerator / path.signal.vSyncFreq.Denominator, now.dmDisplayFrequency);

    const std::vector<sim::DisplayChange> changes = displays().changes();
    // One successful change is reported exactly once. The primary stays 1920 wide because only
    // \\.\DISPLAY4 changed.
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].settingsChanged);
    EXPECT_EQ(changes[0].primaryWidth, 1920u);
    EXPECT_EQ(changes[0].bitsPerPixel, 32u);
}

TEST_F(DisplaySettingsTest, ADynamicChangeLeavesTheRegistryAndIsUndoneFromIt)
{
    DEVMODEW mode = request(DM_PELSWIDTH | DM_PELSHEIGHT, 1920, 1080);
    // Flags 0 makes the change dynamic: the current mode changes while the saved mode stays at
    // 3840.
    ASSERT_EQ(ChangeDisplaySettingsExW(L"\\\\.\\DISPLAY4", &mode, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(current(L"\\\\.\\DISPLAY4").dmPelsWidth, 1920u);
    EXPECT_EQ(current(L"\\\\.\\DISPLAY4", ENUM_REGISTRY_SETTINGS).dmPelsWidth, 3840u);
    // A null device and a null mode reapply the saved settings to every source.
    ASSERT_EQ(ChangeDisplaySettingsExW(nullptr, nullptr, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(current(L"\\\\.\\DISPLAY4").dmPelsWidth, 3840u);
}

TEST_F(DisplaySettingsTest, RefusedChangesChangeNothing)
{
    struct Case {
        const char* what;
        const wchar_t* device;
        DEVMODEW mode;
        DWORD flags;
        LONG answer;
    };
    // Every case is checked against what it would change. 1600x900 and 2560x1440@144 are missing
    // from Dell's list, and 1920x1080@144 is offered by benq but not by panel. CDS_NORESET
    // requires CDS_UPDATEREGISTRY, and CDS_TEST only validates, so nothing is applied.
    const Case cases[] = {
        {"a size the monitor lacks", L"\\\\.\\DISPLAY4", request(DM_PELSWIDTH | DM_PELSHEIGHT, 1600, 900), 0,
         DISP_CHANGE_BADMODE},
        {"a rate the monitor lacks", L"\\\\.\\DISPLAY4",
         request(DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY, 2560, 1440, 144), CDS_UPDATEREGISTRY,
         DISP_CHANGE_BADMODE},
        {"a mode only one clone member takes", L"\\\\.\\DISPLAY1",
         request(DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY, 1920, 1080, 144), 0, DISP_CHANGE_BADMODE},
        {"a colour depth not offered", nullptr, request(DM_BITSPERPEL, 0, 0), 0, DISP_CHANGE_BADMODE},
        {"a source that is no device", L"\\\\.\\DISPLAY12", request(DM_PELSWIDTH | DM_PELSHEIGHT, 1920, 1080), 0,
         DISP_CHANGE_BADPARAM},
        {"no-reset without the registry", nullptr, request(DM_PELSWIDTH | DM_PELSHEIGHT, 1280, 720), CDS_NORESET,
         DISP_CHANGE_BADFLAGS},
        {"a test only", L"\\\\.\\DISPLAY4", request(DM_PELSWIDTH | DM_PELSHEIGHT, 1920, 1080),
         CDS_TEST | CDS_UPDATEREGISTRY, DISP_CHANGE_SUCCESSFUL},
    };
    const sim::DisplayLayout before = state().layout();
    // Each case is copied, because its mode is edited before the call.
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        // Only the colour-depth case asks for 16 bits per pixel, which is not offered while the
        // current depth is 32. The other cases leave the depth unrequested.
        c.mode.dmBitsPerPel = (c.mode.dmFields & DM_BITSPERPEL) ? 16 : 0;
        EXPECT_EQ(ChangeDisplaySettingsExW(c.device, &c.mode, nullptr, c.flags, nullptr), c.answer);
        EXPECT_EQ(current(L"\\\\.\\DISPLAY4").dmPelsWidth, 3840u);
        EXPECT_EQ(current(L"\\\\.\\DISPLAY4", ENUM_REGISTRY_SETTINGS).dmPelsWidth, 3840u);
        EXPECT_EQ(current(nullptr).dmPelsWidth, 1920u);
    }
    // None of the refused or test-only calls may be reported as a change.
    EXPECT_TRUE(displays().changes().empty());
}

TEST_F(DisplaySettingsTest, OnlyWidthAndHeightAfterBadModeFindsARate)
{
    // A caller that asked for a missing rate retries with the size alone.
    DEVMODEW mode = request(DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY, 3840, 2160, 144);
    ASSERT_EQ(ChangeDisplaySettingsExW(L"\\\\.\\DISPLAY4", &mode, nullptr, CDS_UPDATEREGISTRY, nullptr),
              DISP_CHANGE_BADMODE);
    // Clearing DM_DISPLAYFREQUENCY makes the stale 144 in dmDisplayFrequency be ignored. The only
    // rate Dell lists for 2560x1440, 60, is then chosen.
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.dmPelsWidth = 2560;
    mode.dmPelsHeight = 1440;
    ASSERT_EQ(ChangeDisplaySettingsExW(L"\\\\.\\DISPLAY4", &mode, nullptr, CDS_UPDATEREGISTRY, nullptr),
              DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(current(L"\\\\.\\DISPLAY4").dmDisplayFrequency, 60u);
}

TEST_F(DisplaySettingsTest, ShrinkingTheLeftSourceKeepsItsNeighbourAttached)
{
    // The primary source, at x 0 and 1920 wide, shrinks to 1280.
    DEVMODEW mode = request(DM_PELSWIDTH | DM_PELSHEIGHT, 1280, 720);
    ASSERT_EQ(ChangeDisplaySettingsExW(nullptr, &mode, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
    // The Dell source moves from x 1920 to 1280, so it still touches the primary's right edge.
    EXPECT_EQ(current(L"\\\\.\\DISPLAY4").dmPosition.x, 1280);
}

TEST_F(DisplaySettingsTest, RotationSwapsTheDesktopButNotTheSignal)
{
    DEVMODEW mode = current(L"\\\\.\\DISPLAY4");
    // 3840x2160 becomes 2160x3840 for the portrait desktop.
    std::swap(mode.dmPelsWidth, mode.dmPelsHeight);
    mode.dmDisplayOrientation = DMDO_90;
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYORIENTATION;
    ASSERT_EQ(ChangeDisplaySettingsExW(L"\\\\.\\DISPLAY4", &mode, nullptr, CDS_UPDATEREGISTRY, nullptr),
              DISP_CHANGE_SUCCESSFUL);

    const DEVMODEW now = current(L"\\\\.\\DISPLAY4");
    EXPECT_EQ(now.dmDisplayOrientation, DWORD(DMDO_90));
    EXPECT_EQ(now.dmPelsWidth, 2160u);
    EXPECT_EQ(now.dmPelsHeight, 3840u);
    // Orientation 1 is DMDO_90, and the rotated modes now lead the list.
    EXPECT_EQ(modeList(L"\\\\.\\DISPLAY4").front(), L"2160x3840@60/1");
    const ActivePath path = activePath(4352);
    EXPECT_EQ(path.path.targetInfo.rotation, DISPLAYCONFIG_ROTATION_ROTATE90);
    EXPECT_EQ(path.source.width, 2160u);
    // The desktop is 2160 wide while the monitor still receives a 3840-wide signal.
    EXPECT_EQ(path.signal.activeSize.cx, 3840u);

    // Turning back with the orientation alone brings the landscape size back.
    mode.dmFields = DM_DISPLAYORIENTATION;
    // Only DM_DISPLAYORIENTATION is set, so the stale portrait width and height in the structure
    // are ignored.
    mode.dmDisplayOrientation = DMDO_DEFAULT;
    ASSERT_EQ(ChangeDisplaySettingsExW(L"\\\\.\\DISPLAY4", &mode, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(current(L"\\\\.\\DISPLAY4").dmPelsWidth, 3840u);
}

TEST_F(DisplaySettingsTest, AnIdleMonitorJoinsAndLeavesTheDesktop)
{
    DEVMODEW mode = request(DM_PELSWIDTH | DM_PELSHEIGHT | DM_POSITION, 1920, 1080);
    // 5760 is the right edge of the Dell source (1920 + 3840).
    mode.dmPosition = POINTL{5760, 0};
    ASSERT_EQ(ChangeDisplaySettingsExW(L"\\\\.\\DISPLAY5", &mode, nullptr, CDS_UPDATEREGISTRY, nullptr),
              DISP_CHANGE_SUCCESSFUL);
    // The monitor count rises to 3; after the source is detached below it drops back to 2.
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 3);
    DISPLAY_DEVICEW monitor{};
    monitor.cb = sizeof(monitor);
    ASSERT_TRUE(EnumDisplayDevicesW(L"\\\\.\\DISPLAY5", 0, &monitor, 0));
    // Once on the desktop, the monitor turns active as well as attached.
    EXPECT_EQ(monitor.StateFlags, DWORD(DISPLAY_DEVICE_ACTIVE | DISPLAY_DEVICE_ATTACHED));

    // A zero width and height with DM_POSITION detaches the source from the desktop.
    mode = request(DM_PELSWIDTH | DM_PELSHEIGHT | DM_POSITION, 0, 0);
    ASSERT_EQ(ChangeDisplaySettingsExW(L"\\\\.\\DISPLAY5", &mode, nullptr, CDS_UPDATEREGISTRY, nullptr),
              DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
}

} // namespace
