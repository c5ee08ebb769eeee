// Monitors of the desktop: handles, their rectangles, and which monitor a point or a
// rectangle belongs to.
#include "LabMachine.h"

#include <windows.h>

#include <string>
#include <vector>

namespace {

// Tests compare device names instead of handles: deviceOf gives "none" for a null handle and
// "invalid" for one GetMonitorInfoW rejects.
class MonitorsTest : public test::LabMachineTest {
protected:
    static std::wstring deviceOf(HMONITOR monitor)
    {
        if (!monitor)
            return L"none";
        MONITORINFOEXW info{};
        info.cbSize = sizeof(info);
        if (!GetMonitorInfoW(monitor, &info))
            return L"invalid";
        return info.szDevice;
    }
};

TEST_F(MonitorsTest, OneMonitorPerDesktopSourcePrimaryFirst)
{
    struct Seen {
        HMONITOR monitor;
        RECT rect;
    };
    std::vector<Seen> seen;
    // The lambda captures nothing, so it converts to the callback type; the vector travels through
    // the LPARAM.
    auto collect = [](HMONITOR monitor, HDC, LPRECT rect, LPARAM data) -> BOOL {
        reinterpret_cast<std::vector<Seen>*>(data)->push_back(Seen{monitor, *rect});
        return TRUE;
    };
    ASSERT_TRUE(EnumDisplayMonitors(nullptr, nullptr, collect, reinterpret_cast<LPARAM>(&seen)));
    // DISPLAY5 is left out too, since its monitor is listed but off the desktop.
    ASSERT_EQ(seen.size(), 2u) << "the clone group is one monitor";
    EXPECT_EQ(deviceOf(seen[0].monitor), L"\\\\.\\DISPLAY1");
    EXPECT_EQ(deviceOf(seen[1].monitor), L"\\\\.\\DISPLAY4");
    EXPECT_EQ(seen[1].rect.left, 1920);
    // The dell is 3840 wide, so its rectangle runs from 1920 to 1920 + 3840 = 5760.
    EXPECT_EQ(seen[1].rect.right, 5760);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);

    MONITORINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetMonitorInfoW(seen[0].monitor, &info));
    EXPECT_EQ(info.dwFlags, DWORD(MONITORINFOF_PRIMARY));
    // The taskbar's 40 pixels come off the bottom of the primary's work area only.
    EXPECT_EQ(info.rcWork.bottom, 1080 - 40) << "the taskbar is on the primary monitor";
    ASSERT_TRUE(GetMonitorInfoW(seen[1].monitor, &info));
    EXPECT_EQ(info.dwFlags, 0u);
    // Without a taskbar the dell's work area reaches its full height.
    EXPECT_EQ(info.rcWork.bottom, 2160);

    // A clip rectangle limits the monitors and their rectangles.
    seen.clear();
    // The clip spans 920 pixels of DISPLAY1 and 80 of DISPLAY4, so both monitors are listed and
    // the second rectangle is cut to 1920..2000.
    const RECT clip{1000, 0, 2000, 100};
    ASSERT_TRUE(EnumDisplayMonitors(nullptr, &clip, collect, reinterpret_cast<LPARAM>(&seen)));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].rect.left, 1920);
    EXPECT_EQ(seen[1].rect.right, 2000);
}

TEST_F(MonitorsTest, PointsOnSharedEdgesBelongToTheNeighbour)
{
    struct Case {
        POINT point;
        DWORD flags;
        const wchar_t* device;
    };
    // Right and bottom edges are exclusive: x = 1919 is the last column of DISPLAY1 and 1920 the
    // first of DISPLAY4, and nothing holds x = 5760. With MONITOR_DEFAULTTONEAREST, (1000, 1080)
    // is 1 pixel below DISPLAY1 but 920 left of DISPLAY4, while (1900, 1500) is 421 below DISPLAY1
    // but only 20 left of DISPLAY4.
    const Case cases[] = {
        {{0, 0}, MONITOR_DEFAULTTONULL, L"\\\\.\\DISPLAY1"},
        {{1919, 1079}, MONITOR_DEFAULTTONULL, L"\\\\.\\DISPLAY1"},
        {{1920, 0}, MONITOR_DEFAULTTONULL, L"\\\\.\\DISPLAY4"},
        {{5759, 2159}, MONITOR_DEFAULTTONULL, L"\\\\.\\DISPLAY4"},
        {{5760, 0}, MONITOR_DEFAULTTONULL, L"none"},
        {{1000, 1080}, MONITOR_DEFAULTTONULL, L"none"},
        {{1000, 1080}, MONITOR_DEFAULTTONEAREST, L"\\\\.\\DISPLAY1"},
        {{1900, 1500}, MONITOR_DEFAULTTONEAREST, L"\\\\.\\DISPLAY4"},
        {{9000, 100}, MONITOR_DEFAULTTOPRIMARY, L"\\\\.\\DISPLAY1"},
        {{9000, 100}, MONITOR_DEFAULTTONEAREST, L"\\\\.\\DISPLAY4"},
        {{-1, 0}, MONITOR_DEFAULTTONEAREST, L"\\\\.\\DISPLAY1"},
    };
    for (const Case& c : cases) {
        // Each failure names its point and flags, since the loop shares one expectation line.
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << " flags " << c.flags);
        EXPECT_EQ(deviceOf(MonitorFromPoint(c.point, c.flags)), c.device);
    }
}

TEST_F(MonitorsTest, RectanglesGoToTheMonitorTheyCoverMost)
{
    // 920 of its 1000 pixels of width lie on DISPLAY1 and 80 on DISPLAY4.
    const RECT mostlyLeft{1000, 0, 2000, 100};
    EXPECT_EQ(deviceOf(MonitorFromRect(&mostlyLeft, MONITOR_DEFAULTTONULL)), L"\\\\.\\DISPLAY1");
    // Only 20 pixels lie on DISPLAY1 against 180 on DISPLAY4.
    const RECT mostlyRight{1900, 0, 2100, 100};
    EXPECT_EQ(deviceOf(MonitorFromRect(&mostlyRight, MONITOR_DEFAULTTONULL)), L"\\\\.\\DISPLAY4");
    const RECT outside{6000, 0, 6100, 100};
    EXPECT_EQ(deviceOf(MonitorFromRect(&outside, MONITOR_DEFAULTTONULL)), L"none");
    EXPECT_EQ(deviceOf(MonitorFromRect(&outside, MONITOR_DEFAULTTONEAREST)), L"\\\\.\\DISPLAY4");
}

TEST_F(MonitorsTest, ScreenMetricsFollowTheDesktop)
{
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), 0);
    // The virtual screen is 1920 + 3840 wide and as tall as the taller monitor.
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 5760);
    EXPECT_EQ(GetSystemMetrics(SM_CYVIRTUALSCREEN), 2160);

    // The DELL becomes the primary monitor: the desktop moves left of it.
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    // Only the position field is set, and its zero value puts DISPLAY4 at the origin as it becomes
    // primary.
    mode.dmFields = DM_POSITION;
    ASSERT_EQ(ChangeDisplaySettingsExW(L"\\\\.\\DISPLAY4", &mode, nullptr,
                                       CDS_SET_PRIMARY | CDS_UPDATEREGISTRY, nullptr),
              DISP_CHANGE_SUCCESSFUL);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 3840);
    // With DISPLAY4 at 0,0, DISPLAY1 moves to its left, so the virtual screen starts at -1920.
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), -1920);
    EXPECT_EQ(deviceOf(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONULL)), L"\\\\.\\DISPLAY4");
}

TEST_F(MonitorsTest, MonitorInfoChecksItsArguments)
{
    const HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
    MONITORINFO info{};
    // A size one byte larger than MONITORINFO is refused.
    info.cbSize = sizeof(info) + 1;
    EXPECT_FALSE(GetMonitorInfoW(primary, &info));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    info.cbSize = sizeof(info);
    EXPECT_FALSE(GetMonitorInfoW(reinterpret_cast<HMONITOR>(0x1234), &info));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_MONITOR_HANDLE));

    // The narrow call fills the device name as char text.
    MONITORINFOEXA narrow{};
    narrow.cbSize = sizeof(narrow);
    ASSERT_TRUE(GetMonitorInfoA(primary, &narrow));
    EXPECT_STREQ(narrow.szDevice, "\\\\.\\DISPLAY1");
}

TEST_F(MonitorsTest, AHandleOfASourceThatLeftTheDesktopIsInvalid)
{
    // The handle is taken while the dell is still on the desktop.
    const HMONITOR dell = MonitorFromPoint(POINT{2000, 0}, MONITOR_DEFAULTTONULL);
    ASSERT_NE(dell, nullptr);
    displays().unplug(L"dell");
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    // A handle taken before its monitor left the desktop is refused afterwards.
    EXPECT_FALSE(GetMonitorInfoW(dell, &info));
}

} // namespace
