// System broadcasts raised by the simulated desktop reach the program's windows as Windows
// sends them: top-level windows only (message-only windows never), device and session
// notifications only to windows registered for them, with pointers valid during the call.
#include "WindowFixture.h"

#include <dbt.h>
#include <wtsapi32.h>

#include <atomic>
#include <cstring>

namespace {

using test::Received;
using test::Recorder;

class BroadcastsTest : public test::WindowTest {
protected:
    BroadcastsTest()
    {
        topLevel = createWindow(topRecorder, WS_POPUP);
        messageOnly = createWindow(hiddenRecorder, 0, HWND_MESSAGE);
    }

    Recorder topRecorder;
    Recorder hiddenRecorder;
    HWND topLevel = nullptr;
    HWND messageOnly = nullptr;
};

struct BroadcastCase {
    const char* name;
    std::function<void(sim::Desktop&)> raise;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

TEST_F(BroadcastsTest, TopLevelWindowsGetTheSystemsMessages)
{
    const BroadcastCase cases[] = {
        {"display change", [](sim::Desktop& d) { d.broadcast(sim::SystemBroadcast::displayChange(32, 2560, 1440)); },
         WM_DISPLAYCHANGE, 32, MAKELPARAM(2560, 1440)},
        {"suspend", [](sim::Desktop& d) { d.powerEvent(sim::PowerEvent::Suspend); }, WM_POWERBROADCAST, PBT_APMSUSPEND, 0},
        {"resume", [](sim::Desktop& d) { d.powerEvent(sim::PowerEvent::ResumeAutomatic); }, WM_POWERBROADCAST,
         PBT_APMRESUMEAUTOMATIC, 0},
        {"usb plugged", [](sim::Desktop& d) { d.plugUsbDevice(L"USB\\VID_046D&PID_C52B\\5&2A3B&0&1"); },
         WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0},
    };
    for (const BroadcastCase& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = topRecorder.messages(c.message).size();
        c.raise(desktop());
        const auto got = topRecorder.messages(c.message);
        ASSERT_EQ(got.size(), before + 1);
        EXPECT_EQ(got.back().wParam, c.wParam);
        EXPECT_EQ(got.back().lParam, c.lParam);
    }
    EXPECT_TRUE(hiddenRecorder.messages(WM_DISPLAYCHANGE).empty());
    EXPECT_TRUE(hiddenRecorder.messages(WM_POWERBROADCAST).empty());
}

TEST_F(BroadcastsTest, SettingChangeCarriesItsAreaDuringTheCall)
{
    std::wstring seen;
    topRecorder.setHandler([&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_SETTINGCHANGE)
            seen = l ? reinterpret_cast<LPCWSTR>(l) : L"(null)";
        return std::nullopt;
    });
    desktop().changeSetting(0, L"ImmersiveColorSet");
    EXPECT_EQ(seen, L"ImmersiveColorSet");
    desktop().changeSetting(0x2F, L"");
    EXPECT_EQ(seen, L"(null)");
    EXPECT_EQ(topRecorder.messages(WM_SETTINGCHANGE).back().wParam, 0x2Fu);
}

TEST_F(BroadcastsTest, DeviceInterfacesReachOnlyRegisteredWindows)
{
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = GUID{0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
    HDEVNOTIFY registration = RegisterDeviceNotificationW(messageOnly, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    ASSERT_NE(registration, nullptr);

    std::vector<std::pair<WPARAM, std::wstring>> seen;
    hiddenRecorder.setHandler([&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_DEVICECHANGE && l) {
            const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(l);
            EXPECT_EQ(header->dbch_devicetype, static_cast<DWORD>(DBT_DEVTYP_DEVICEINTERFACE));
            const auto* device = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(l);
            EXPECT_EQ(device->dbcc_classguid, filter.dbcc_classguid);
            seen.emplace_back(w, device->dbcc_name);
        }
        return std::nullopt;
    });
    // Raised on another thread: handled when this thread looks at its queue. The sender gives up
    // after 5000 ms of machine time, which the fast clock makes a tenth of a second of host time
    // that a loaded host can spend before this thread looks: the clock runs at real speed for
    // the send, and a sender that gave up ends the wait as a failure instead of a hang.
    machine().clock().setSpeed(1.0);
    // A thread counts as hung once 5000 ms of machine time passed since it last looked at its
    // queue, and a sender gives up on a hung one at once: the fast clock may have run that long
    // since this thread's last look, so it looks again now, at real speed.
    pump();
    std::atomic<bool> sent{false};
    std::thread plugger([&] {
        desktop().plugUsbDevice(L"USB\\VID_046D&PID_C52B\\5&2A3B&0&1");
        sent = true;
    });
    while (seen.empty() && !sent)
        pump();
    plugger.join();
    machine().clock().setSpeed(test::MachineTest::kFast);
    ASSERT_FALSE(seen.empty()) << "the arrival's sender gave up before this thread handled it";
    desktop().unplugUsbDevice(L"USB\\VID_046D&PID_C52B\\5&2A3B&0&1");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, static_cast<WPARAM>(DBT_DEVICEARRIVAL));
    EXPECT_EQ(seen[0].second, L"\\\\?\\USB#VID_046D&PID_C52B#5&2A3B&0&1#{a5dcbf10-6530-11d2-901f-00c04fb951ed}");
    EXPECT_EQ(seen[1].first, static_cast<WPARAM>(DBT_DEVICEREMOVECOMPLETE));
    // The top-level window only hears that devices changed.
    for (const Received& m : topRecorder.messages(WM_DEVICECHANGE))
        EXPECT_EQ(m.wParam, static_cast<WPARAM>(DBT_DEVNODES_CHANGED));

    EXPECT_TRUE(UnregisterDeviceNotification(registration));
    desktop().plugUsbDevice(L"USB\\VID_1234&PID_0001\\1");
    EXPECT_EQ(seen.size(), 2u);
    filter.dbcc_devicetype = DBT_DEVTYP_VOLUME;
    EXPECT_EQ(RegisterDeviceNotificationW(messageOnly, &filter, DEVICE_NOTIFY_WINDOW_HANDLE), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATA));
}

TEST_F(BroadcastsTest, APowerSettingReachesTheWindowsRegisteredForItWithItsValue)
{
    const GUID displayState{0x6FE69556, 0x704A, 0x47A0, {0x8F, 0x24, 0xC2, 0x8D, 0x93, 0x6F, 0xDA, 0x47}};
    desktop().consoleDisplay(sim::ConsoleDisplay::On);
    EXPECT_TRUE(topRecorder.messages(WM_POWERBROADCAST).empty());

    HPOWERNOTIFY registration =
        RegisterPowerSettingNotification(messageOnly, &displayState, DEVICE_NOTIFY_WINDOW_HANDLE);
    ASSERT_NE(registration, nullptr);
    std::vector<DWORD> seen;
    hiddenRecorder.setHandler([&](HWND, UINT m, WPARAM w, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_POWERBROADCAST && w == PBT_POWERSETTINGCHANGE && l) {
            const auto* setting = reinterpret_cast<const POWERBROADCAST_SETTING*>(l);
            EXPECT_EQ(setting->PowerSetting, displayState);
            EXPECT_EQ(setting->DataLength, sizeof(DWORD));
            DWORD value = 0;
            std::memcpy(&value, setting->Data, sizeof value);
            seen.push_back(value);
        }
        return std::nullopt;
    });
    desktop().consoleDisplay(sim::ConsoleDisplay::Off);
    desktop().consoleDisplay(sim::ConsoleDisplay::On);
    EXPECT_EQ(seen, (std::vector<DWORD>{0, 1}));
    EXPECT_TRUE(topRecorder.messages(WM_POWERBROADCAST).empty());

    EXPECT_TRUE(UnregisterPowerSettingNotification(registration));
    desktop().consoleDisplay(sim::ConsoleDisplay::Dimmed);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_FALSE(UnregisterPowerSettingNotification(registration));
    EXPECT_EQ(RegisterPowerSettingNotification(messageOnly, &displayState, 1), nullptr);
}

TEST_F(BroadcastsTest, SessionChangesOnlyForRegisteredWindows)
{
    desktop().sessionEvent(sim::SessionEvent::Lock);
    EXPECT_TRUE(topRecorder.messages(WM_WTSSESSION_CHANGE).empty());
    ASSERT_TRUE(WTSRegisterSessionNotification(messageOnly, NOTIFY_FOR_THIS_SESSION));
    desktop().sessionEvent(sim::SessionEvent::Unlock);
    const auto got = hiddenRecorder.messages(WM_WTSSESSION_CHANGE);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].wParam, static_cast<WPARAM>(WTS_SESSION_UNLOCK));
    EXPECT_EQ(got[0].lParam, 1);
    EXPECT_TRUE(topRecorder.messages(WM_WTSSESSION_CHANGE).empty());
}

TEST_F(BroadcastsTest, EndingTheSessionAsksFirstAndTellsTheOutcome)
{
    topRecorder.setHandler([](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_QUERYENDSESSION)
            return FALSE;
        return std::nullopt;
    });
    EXPECT_FALSE(desktop().endSession(true));
    ASSERT_EQ(topRecorder.messages(WM_ENDSESSION).size(), 1u);
    EXPECT_EQ(topRecorder.messages(WM_ENDSESSION)[0].wParam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(static_cast<DWORD>(topRecorder.messages(WM_QUERYENDSESSION)[0].lParam), ENDSESSION_LOGOFF);

    topRecorder.setHandler(nullptr); // DefWindowProc agrees
    EXPECT_TRUE(desktop().endSession(false));
    EXPECT_EQ(topRecorder.messages(WM_ENDSESSION).back().wParam, static_cast<WPARAM>(TRUE));
}

TEST_F(BroadcastsTest, DpiChangeSuggestsAScaledRectangle)
{
    RECT suggested{};
    topRecorder.setHandler([&](HWND, UINT m, WPARAM, LPARAM l) -> std::optional<LRESULT> {
        if (m == WM_DPICHANGED)
            suggested = *reinterpret_cast<const RECT*>(l);
        return std::nullopt;
    });
    desktop().changeDpi(144);
    const auto got = topRecorder.messages(WM_DPICHANGED);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(LOWORD(got[0].wParam), 144);
    EXPECT_EQ(suggested.left, 10);
    EXPECT_EQ(suggested.right - suggested.left, 450); // 300 at 96 DPI
    EXPECT_EQ(suggested.bottom - suggested.top, 300);
    EXPECT_TRUE(hiddenRecorder.messages(WM_DPICHANGED).empty());
}

TEST_F(BroadcastsTest, AWindowOnAnotherThreadGetsItOnItsOwnThread)
{
    Recorder recorder;
    test::WindowThread owner(recorder);
    // At real speed, and once the owner's loop has answered: the sender gives up on a thread that
    // has not looked at its queue for 5000 ms of machine time, which the fast clock makes a tenth
    // of a second a loaded host can starve the owner for.
    machine().clock().setSpeed(1.0);
    SendMessageW(owner.window(), WM_NULL, 0, 0);
    desktop().broadcast(sim::SystemBroadcast::displayChange(32, 1920, 1080));
    machine().clock().setSpeed(test::MachineTest::kFast);
    // Delivered before the broadcast returns.
    ASSERT_EQ(recorder.messages(WM_DISPLAYCHANGE).size(), 1u);
    EXPECT_EQ(recorder.messages(WM_DISPLAYCHANGE)[0].threadId, owner.threadId());
}

} // namespace
