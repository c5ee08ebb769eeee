// What a change of the displays raises at the program's windows, and the monitor a window is on.
#include "LabMachine.h"

#include <windows.h>

#include <dbt.h>

#include <string>
#include <vector>

namespace {

// GUID_DEVINTERFACE_MONITOR.
const GUID kMonitorInterface{0xe6f07b5f, 0xee97, 0x4a90, {0xb0, 0x76, 0x33, 0xf5, 0x7b, 0xf4, 0xea, 0xa7}};

// One message kept by the recording procedure: the message and its parameters, plus the interface
// name for a device broadcast. For WM_DISPLAYCHANGE it also holds what the display API reported
// while the message was being handled.
struct Heard {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::wstring deviceName; // of a device-interface broadcast
    // What the display API answered while the window handled the message.
    DWORD currentWidth = 0;
    UINT32 activePaths = 0;
};

// Messages from every window of the class, in the order they arrived. The fixture constructor
// clears the list, so each test starts empty.
std::vector<Heard> g_heard;

LRESULT CALLBACK recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DISPLAYCHANGE) {
        // The width and path count are read from the display API inside the handler, so they show
        // the state windows see while the broadcast is delivered.
        Heard heard{message, wParam, lParam, {}};
        DEVMODEW mode{};
        mode.dmSize = sizeof(mode);
        if (EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &mode))
            heard.currentWidth = mode.dmPelsWidth;
        UINT32 modes = 0;
        // Only the path count is kept; the mode count is read and dropped.
        GetDisplayConfigBufferSizes(QDC_ONLY_ACTIVE_PATHS, &heard.activePaths, &modes);
        g_heard.push_back(heard);
    }
    // Only arrival and removal are recorded. The lParam is read as a device-interface broadcast,
    // and its type and class are checked before its name is copied.
    if (message == WM_DEVICECHANGE && (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE)) {
        const auto* device = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(lParam);
        EXPECT_EQ(device->dbcc_devicetype, DWORD(DBT_DEVTYP_DEVICEINTERFACE));
        EXPECT_EQ(device->dbcc_classguid, kMonitorInterface);
        g_heard.push_back(Heard{message, wParam, 0, device->dbcc_name});
    }
    // Every message, recorded or not, goes on to the default procedure.
    return DefWindowProcW(window, message, wParam, lParam);
}

class DisplayBroadcastsTest : public test::LabMachineTest {
protected:
    DisplayBroadcastsTest()
    {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = recordingProcedure;
        windowClass.lpszClassName = L"DisplayBroadcastsTest";
        EXPECT_NE(RegisterClassExW(&windowClass), 0);
        g_heard.clear();
    }

    // Creates a hidden popup of the recording class covering rect. With HWND_MESSAGE as the parent
    // the window is message-only.
    HWND createWindow(RECT rect, HWND parent = nullptr)
    {
        return CreateWindowExW(0, L"DisplayBroadcastsTest", L"", WS_POPUP, rect.left, rect.top, rect.right - rect.left,
                               rect.bottom - rect.top, parent, nullptr, nullptr, nullptr);
    }

    // Returns the recorded messages with one message value, in arrival order.
    std::vector<Heard> heard(UINT message) const
    {
        std::vector<Heard> matching;
        for (const Heard& h : g_heard)
            if (h.message == message)
                matching.push_back(h);
        return matching;
    }
};

TEST_F(DisplayBroadcastsTest, ModeChangeReachesTopLevelWindowsWithTheNewPrimary)
{
    const HWND topLevel = createWindow(RECT{10, 10, 310, 210});
    ASSERT_NE(topLevel, nullptr);
    // A message-only window, which the display-change broadcast must not reach.
    const HWND messageOnly = createWindow(RECT{0, 0, 0, 0}, HWND_MESSAGE);
    ASSERT_NE(messageOnly, nullptr);

    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    mode.dmPelsWidth = 1280;
    mode.dmPelsHeight = 720;
    // Only width and height are flagged in dmFields, so the other settings of DISPLAY1 are left as
    // they are.
    mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
    ASSERT_EQ(ChangeDisplaySettingsExW(L"\\\\.\\DISPLAY1", &mode, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);

    const std::vector<Heard> changes = heard(WM_DISPLAYCHANGE);
    ASSERT_EQ(changes.size(), 1u) << "the top-level window once, the message-only window never";
    // wParam carries the bits per pixel (32). lParam packs the new width in its low word and the
    // new height in its high word.
    EXPECT_EQ(changes[0].wParam, WPARAM(32));
    EXPECT_EQ(LOWORD(changes[0].lParam), 1280);
    EXPECT_EQ(HIWORD(changes[0].lParam), 720);
    // The window already sees the new settings while it handles the message.
    EXPECT_EQ(changes[0].currentWidth, 1280u);
    EXPECT_EQ(changes[0].activePaths, 3u);

    // Afterwards EnumDisplaySettings and QueryDisplayConfig agree, and so does the desktop window.
    ASSERT_TRUE(EnumDisplaySettingsW(L"\\\\.\\DISPLAY1", ENUM_CURRENT_SETTINGS, &mode));
    UINT32 pathCount = 0, modeCount = 0;
    ASSERT_EQ(GetDisplayConfigBufferSizes(QDC_ONLY_ACTIVE_PATHS, &pathCount, &modeCount), ERROR_SUCCESS);
    std::vector<DISPLAYCONFIG_PATH_INFO> paths(pathCount);
    std::vector<DISPLAYCONFIG_MODE_INFO> modes(modeCount);
    ASSERT_EQ(QueryDisplayConfig(QDC_ONLY_ACTIVE_PATHS, &pathCount, paths.data(), &modeCount, modes.data(), nullptr),
              ERROR_SUCCESS);
    bool found = false;
    for (UINT32 p = 0; p < pathCount; ++p) {
        // A path whose source mode index lies outside the returned modes has no source mode to
        // compare, so it is skipped.
        if (paths[p].sourceInfo.modeInfoIdx >= modeCount)
            continue;
        const DISPLAYCONFIG_SOURCE_MODE& source = modes[paths[p].sourceInfo.modeInfoIdx].sourceMode;
        // Only the source placed at the desktop origin, the primary, is compared with the new
        // mode.
        if (source.position.x != 0 || source.position.y != 0)
            continue;
        found = true;
        EXPECT_EQ(source.width, mode.dmPelsWidth);
        EXPECT_EQ(source.height, mode.dmPelsHeight);
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(mode.dmPelsWidth, 1280u);
    RECT screen;
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &screen));
    // The desktop window's rectangle follows the primary, so it now ends at 1280 by 720.
    EXPECT_EQ(screen.right, 1280);
    EXPECT_EQ(screen.bottom, 720);

    // A change the monitors refuse raises nothing.
    mode.dmPelsWidth = 1600;
    mode.dmPelsHeight = 900;
    // The change is refused with DISP_CHANGE_BADMODE and broadcasts nothing, so the count stays at
    // 1.
    EXPECT_EQ(ChangeDisplaySettingsExW(L"\\\\.\\DISPLAY1", &mode, nullptr, 0, nullptr), DISP_CHANGE_BADMODE);
    EXPECT_EQ(heard(WM_DISPLAYCHANGE).size(), 1u);
}

TEST_F(DisplayBroadcastsTest, HotPlugAnnouncesTheMonitorInterfaceToRegisteredWindows)
{
    const HWND listener = createWindow(RECT{0, 0, 100, 100});
    const HWND bystander = createWindow(RECT{0, 0, 100, 100});
    ASSERT_TRUE(listener && bystander);
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kMonitorInterface;
    // Only listener registers for the monitor interface class; bystander gets no device
    // broadcasts.
    const HDEVNOTIFY registration = RegisterDeviceNotificationW(listener, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    ASSERT_NE(registration, nullptr);

    displays().plug(L"spare");
    DISPLAY_DEVICEW monitor{};
    monitor.cb = sizeof(monitor);
    // EDD_GET_DEVICE_INTERFACE_NAME makes DeviceID the monitor's interface path, which is compared
    // below with the name the broadcast carried.
    ASSERT_TRUE(EnumDisplayDevicesW(L"\\\\.\\DISPLAY5", 0, &monitor, EDD_GET_DEVICE_INTERFACE_NAME));
    std::vector<Heard> devices = heard(WM_DEVICECHANGE);
    ASSERT_EQ(devices.size(), 1u) << "only the registered window hears of the interface";
    EXPECT_EQ(devices[0].wParam, WPARAM(DBT_DEVICEARRIVAL));
    EXPECT_EQ(devices[0].deviceName, monitor.DeviceID);
    // The desktop grew to the new monitor: both top-level windows hear of it.
    EXPECT_EQ(heard(WM_DISPLAYCHANGE).size(), 2u);

    displays().unplug(L"spare");
    devices = heard(WM_DEVICECHANGE);
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[1].wParam, WPARAM(DBT_DEVICEREMOVECOMPLETE));
    EXPECT_EQ(devices[1].deviceName, monitor.DeviceID);
    EXPECT_TRUE(UnregisterDeviceNotification(registration));
}

TEST_F(DisplayBroadcastsTest, MonitorFromWindowFollowsTheWindowsRectangle)
{
    // The monitor at the origin is the panel and the one at x = 1920 is the Dell, so the panel's
    // right edge is 1920.
    const HMONITOR panel = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTONULL);
    const HMONITOR dell = MonitorFromPoint(POINT{1920, 0}, MONITOR_DEFAULTTONULL);
    ASSERT_TRUE(panel && dell && panel != dell);

    struct Case {
        const char* name;
        RECT rect;
        HMONITOR toNull, toPrimary, toNearest;
    };
    // The larger overlap wins. The first straddling rectangle has 120 pixels of width on the panel
    // and 680 on the Dell; the second has 420 on the panel and 80 on the Dell. Off the desktop the
    // flag decides: null, the primary, or the nearest monitor, which for the rectangle at
    // 4000,2500 is the Dell.
    const Case cases[] = {
        {"on the panel", {100, 100, 500, 500}, panel, panel, panel},
        {"mostly on the DELL", {1800, 100, 2600, 500}, dell, dell, dell},
        {"mostly on the panel", {1500, 100, 2000, 500}, panel, panel, panel},
        {"above and left of the desktop", {-900, -900, -500, -500}, nullptr, panel, panel},
        {"below the DELL", {4000, 2500, 4400, 2900}, nullptr, panel, dell},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const HWND window = createWindow(c.rect);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(MonitorFromWindow(window, MONITOR_DEFAULTTONULL), c.toNull);
        EXPECT_EQ(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), c.toPrimary);
        EXPECT_EQ(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), c.toNearest);
    }

    // A minimised window counts where it returns to.
    const HWND minimised = createWindow(RECT{2500, 500, 2900, 900});
    // A minimised window is placed by its restored rectangle, which lies on the Dell.
    ShowWindow(minimised, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(minimised));
    EXPECT_EQ(MonitorFromWindow(minimised, MONITOR_DEFAULTTONULL), dell);

    // The desktop window covers the primary monitor.
    EXPECT_EQ(MonitorFromWindow(GetDesktopWindow(), MONITOR_DEFAULTTONULL), panel);

    // Clearing the last error first makes sure the error checked below comes from
    // MonitorFromWindow.
    SetLastError(0);
    // A handle value that names no window gives null even with MONITOR_DEFAULTTOPRIMARY, and the
    // call sets ERROR_INVALID_WINDOW_HANDLE.
    EXPECT_EQ(MonitorFromWindow(reinterpret_cast<HWND>(uintptr_t{0x7ffffff0}), MONITOR_DEFAULTTOPRIMARY), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_WINDOW_HANDLE));
}

} // namespace
