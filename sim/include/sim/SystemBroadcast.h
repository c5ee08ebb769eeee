#pragma once
// The system-wide notifications the simulated PC sends to the windows of running programs.
// Parts of the machine raise them through Desktop::broadcast without knowing the message
// numbers of the Win32 API; the platform layer turns each into the message Windows sends
// (WM_DISPLAYCHANGE, WM_SETTINGCHANGE, WM_DEVICECHANGE ...).
#include "sim/DesktopWindow.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace sim {

// A GUID with Windows' field layout.
struct Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    std::array<uint8_t, 8> data4{};
    bool operator==(const Guid&) const = default;
};

// One device interface: its class and the symbolic link name Windows reports for it.
struct DeviceInterface {
    Guid interfaceClass;
    std::wstring name;
};

// Power events, as the power manager reports them.
enum class PowerEvent { Suspend, ResumeAutomatic, ResumeSuspend, PowerStatusChange };

// The power setting of the console display's state, GUID_CONSOLE_DISPLAY_STATE, and its values.
inline constexpr Guid kConsoleDisplayState{0x6FE69556, 0x704A, 0x47A0, {0x8F, 0x24, 0xC2, 0x8D, 0x93, 0x6F, 0xDA, 0x47}};
enum class ConsoleDisplay : uint32_t { Off = 0, On = 1, Dimmed = 2 };

// Session events of the terminal-services session (the desktop's own session).
enum class SessionEvent { ConsoleConnect, ConsoleDisconnect, RemoteConnect, RemoteDisconnect, Logon, Logoff, Lock, Unlock };

struct SystemBroadcast {
    enum class Kind {
        DisplayChange,        // bitsPerPixel, width, height: to top-level windows
        SettingChange,        // settingAction, settingArea: to top-level windows
        Power,                // power: to top-level windows
        PowerSetting,         // powerSetting, powerSettingValue: to windows registered for the setting
        QueryEndSession,      // logoff: to top-level windows; a window may refuse
        EndSession,           // ending, logoff: to top-level windows
        DpiChange,            // dpi, area: to top-level windows inside area (all without one)
        Session,              // session, sessionId: to windows registered for session notifications
        DevicesChanged,       // to top-level windows
        DeviceInterfaceArrival, // device: to windows registered for its interface class
        DeviceInterfaceRemoval, // device: likewise
    };

    Kind kind = Kind::DisplayChange;
    uint32_t bitsPerPixel = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    // The system-parameter action that changed (0 for a named area such as "Environment").
    uint32_t settingAction = 0;
    std::wstring settingArea;
    PowerEvent power = PowerEvent::PowerStatusChange;
    Guid powerSetting;
    uint32_t powerSettingValue = 0;
    bool logoff = false;
    bool ending = false;
    uint32_t dpi = 96;
    std::optional<Rect> area;
    SessionEvent session = SessionEvent::Lock;
    uint32_t sessionId = 1;
    DeviceInterface device;

    static SystemBroadcast displayChange(uint32_t bitsPerPixel, uint32_t width, uint32_t height);
    static SystemBroadcast settingChange(uint32_t action, std::wstring area);
    static SystemBroadcast powerChange(PowerEvent event);
    static SystemBroadcast powerSettingChange(Guid setting, uint32_t value);
    static SystemBroadcast queryEndSession(bool logoff);
    static SystemBroadcast endSession(bool ending, bool logoff);
    static SystemBroadcast dpiChange(uint32_t dpi, std::optional<Rect> area = std::nullopt);
    static SystemBroadcast sessionChange(SessionEvent event, uint32_t sessionId);
    static SystemBroadcast devicesChanged();
    static SystemBroadcast deviceInterfaceArrival(DeviceInterface device);
    static SystemBroadcast deviceInterfaceRemoval(DeviceInterface device);
};

} // namespace sim
