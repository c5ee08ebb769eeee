#pragma once
// The simulated desktop: the windows of the running programs (the program's own and those of
// simulated programs), their z-order and the foreground window, the processes of simulated
// programs, hotkey registrations, plugged USB devices and the system broadcasts of the session.
//
// Every change raises exactly the WinEvents Windows raises for it and is reported to the
// platform layer through its DesktopListener; a test drives the simulated programs through
// this class as a user would (create, move, drag, bring to the front, press a hotkey, plug a
// device, end the session).
//
// Other parts of the machine raise system broadcasts through broadcast(): the simulated
// displays raise SystemBroadcast::displayChange after a mode change, device arrival and removal
// go through plugUsbDevice()/deviceInterfaceArrived(). None of them needs the Win32 numbers.
#include "sim/DesktopListener.h"
#include "sim/DesktopWindow.h"
#include "sim/DisplayState.h"
#include "sim/Machine.h"
#include "sim/SystemBroadcast.h"
#include "sim/UserInput.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <unordered_map>
#include <vector>

namespace sim {

class Desktop : public Component {
public:
    // Hotkey modifiers, with the bit values of the Win32 API.
    enum HotkeyModifier : uint32_t { kAlt = 1, kControl = 2, kShift = 4, kWin = 8 };

    // How a process declared itself to the system's scaling, with the values of
    // PROCESS_DPI_AWARENESS.
    enum class DpiAwareness : uint32_t { Unaware = 0, System = 1, PerMonitor = 2 };

    // What other programs can learn of a process beyond its image.
    struct ProcessTraits {
        // A protected process: OpenProcess is refused with ERROR_ACCESS_DENIED.
        bool accessDenied = false;
        // A 64-bit image (only possible on 64-bit Windows).
        bool is64Bit = false;
        // The modules loaded after its image, in load order.
        std::vector<std::wstring> modules;
        // Decides which DPI its windows are given (GetDpiForWindow).
        DpiAwareness dpiAwareness = DpiAwareness::Unaware;
        // A program started from its file: a close request (WM_SYSCOMMAND SC_CLOSE) to one of its
        // windows ends it, unless it is hung.
        bool closesOnRequest = false;
        // Runs under the LocalSystem account, as services and the system's own processes do,
        // instead of the interactive user's.
        bool localSystem = false;
    };

    struct Process {
        uint32_t id = 0;
        // The thread that owns the process's windows unless a window names another.
        uint32_t mainThreadId = 0;
        std::wstring imagePath;
        // A hung program stops handling messages: sends to its windows time out.
        bool hung = false;
        ProcessTraits traits;
    };

    // Reads the <desktop> section of the machine description.
    explicit Desktop(Machine& machine);

    // The platform layer's listener; null detaches it.
    void setListener(DesktopListener* listener);

    // ---- Processes of simulated programs ----
    uint32_t startProcess(std::wstring imagePath);
    uint32_t startProcess(std::wstring imagePath, ProcessTraits traits);
    // Starts the program whose file lies at `imagePath` on the machine's disk, as the shell
    // does: a process of its own showing the windows its file describes (a <program> element
    // with <window> children, written as a described process's windows). nullopt when there is
    // no such file.
    std::optional<uint32_t> launchProgramFile(const std::wstring& imagePath);
    // Ends the process: its windows are destroyed and its hotkeys released.
    void endProcess(uint32_t processId);
    std::optional<Process> process(uint32_t processId) const;
    std::vector<Process> processes() const;
    void setHung(uint32_t processId, bool hung);
    // Whether the process owning the window is a hung simulated program.
    bool isHung(uint32_t window) const;

    // ---- Windows ----
    // A window handle no other window of the machine's session has (the session is shared by
    // every real process running on the machine's root).
    uint32_t newWindowHandle();
    // A window of a simulated program (description.processId names it); returns its handle.
    uint32_t createWindow(WindowDescription description);
    // Enters the program's window under a handle from newWindowHandle().
    void addWindow(uint32_t handle, WindowDescription description);
    // Destroys the window with its owned windows and children.
    void destroyWindow(uint32_t handle);
    // Also answers for the desktop window, which belongs to the session's window-manager process.
    std::optional<DesktopWindow> window(uint32_t handle) const;
    // Every window in z-order: topmost windows first, each window above the windows created
    // before it unless moved since; siblings keep their order relative to each other.
    std::vector<DesktopWindow> windows() const;
    // Top-level windows (not message-only) in z-order.
    std::vector<uint32_t> topLevelWindows() const;
    std::vector<uint32_t> messageOnlyWindows() const;
    // The direct children of a window in z-order.
    std::vector<uint32_t> children(uint32_t parent) const;
    // The desktop window: the screen, the parent of every top-level window.
    uint32_t desktopWindow() const noexcept { return kDesktopWindow; }
    // The system process that owns the desktop window (the session's window manager).
    uint32_t systemProcessId() const noexcept { return systemProcess_; }

    void moveWindow(uint32_t handle, Rect rect);
    // The rectangle a minimised or maximised window returns to; a normal window moves there.
    void setNormalRect(uint32_t handle, Rect rect);
    void setTitle(uint32_t handle, std::wstring title);
    void setStyles(uint32_t handle, uint32_t style, uint32_t exStyle);
    void setVisible(uint32_t handle, bool visible);
    void minimize(uint32_t handle);
    // Fills the work area of the window's own monitor (the one nearest its normal rectangle).
    void maximize(uint32_t handle);
    void restore(uint32_t handle);
    // Whether a minimised window comes back maximised on its next restore (a placement's
    // WPF_RESTORETOMAXIMIZED); minimising a maximised window sets it, as on Windows.
    void setRestoreToMaximized(uint32_t handle, bool maximized);
    // Maximised windows follow a change of their monitor's work area, as Windows moves them.
    void fitMaximizedWindows();
    void setTopmost(uint32_t handle, bool topmost);
    // Moves the window to the top of its band (topmost or not) or to the bottom.
    void bringToTop(uint32_t handle);
    void sendToBottom(uint32_t handle);
    // Puts the window directly behind `after`, in `after`'s band (a window placed among
    // topmost windows becomes topmost, one placed among the others stops being topmost).
    void placeBehind(uint32_t handle, uint32_t after);
    // Makes the window the foreground window; a child makes its top-level window foreground.
    void setForeground(uint32_t handle);
    uint32_t foreground() const;
    // A user's drag of a window by its title bar or border: the press makes the window the
    // foreground window and starts the move/size loop; moveWindow() in between moves it.
    void startMoveSize(uint32_t handle);
    // A move chosen from the window menu with the keyboard: the loop starts with no button held
    // or pressed.
    void startMoveSizeWithoutButton(uint32_t handle);
    void endMoveSize(uint32_t handle);
    // The foreground lock: while it is on, the program's SetForegroundWindow fails and leaves the
    // foreground window as it is, as Windows refuses a process that has not had the user's input
    // lately. The user's own clicks still bring windows forward.
    void setForegroundLockEnabled(bool enabled);
    bool foregroundLockEnabled() const;

    // ---- The user's mouse and keyboard ----
    // The window a screen point falls on: the topmost visible window holding the point, then
    // its visible, enabled child holding it, and so on down; 0 for none. Message-only and hidden
    // windows never answer, nor a layered window the mouse passes through (WS_EX_TRANSPARENT).
    uint32_t windowFromPoint(int32_t x, int32_t y) const;
    // What sim::MousePointer reports of the user's hand; tests press, release and move through
    // it. A left press on a simulated program's caption or sizing border starts its move or size
    // loop, which follows every later move until the release; input on the program's own windows
    // goes to the program.
    void pointerMoved(int32_t x, int32_t y);
    void buttonPressed(MouseButton button, int32_t x, int32_t y);
    void buttonReleased(MouseButton button, int32_t x, int32_t y);
    // The user presses or releases a key: the machine's record of held keys changes and the
    // program's focus window gets WM_KEYDOWN or WM_KEYUP.
    void pressKey(uint32_t virtualKey);
    void releaseKey(uint32_t virtualKey);

    // The program's message filter of a window (ChangeWindowMessageFilterEx).
    void allowMessage(uint32_t handle, uint32_t message, bool allow);
    void resetMessageFilter(uint32_t handle);

    // Records a message the program sent or posted to a simulated program's window; a close
    // request ends a program that closes on request.
    void deliver(uint32_t handle, ReceivedMessage message);
    std::vector<ReceivedMessage> received(uint32_t handle) const;

    // ---- Screen ----
    // The primary monitor's rectangle; the simulated displays keep it current.
    Rect screenRect() const;
    void setScreenRect(Rect rect);
    uint32_t dpi() const;
    // Changes the DPI and sends WM_DPICHANGED to the top-level windows.
    void changeDpi(uint32_t dpi);
    // The user changes one monitor's scaling (its effective DPI) in Windows' display settings:
    // top-level windows on it hear WM_DPICHANGED when the DPI of what it shows changed.
    // Unknown ids throw std::invalid_argument.
    void changeMonitorDpi(std::wstring_view monitorId, uint32_t dpi);

    // ---- Hotkeys ----
    // Claims a key combination for a process; false when another registration holds it.
    bool claimHotkey(uint32_t modifiers, uint32_t key, uint32_t processId, uint64_t token);
    void releaseHotkey(uint64_t token);
    // A user presses the combination; true when a registration took it.
    bool pressHotkey(uint32_t modifiers, uint32_t key);

    // ---- Devices ----
    // Plugs a USB device by its instance id ("USB\VID_046D&PID_C52B\5&2A3B&0&1"): its
    // device interface of class GUID_DEVINTERFACE_USB_DEVICE arrives. Returns that interface.
    DeviceInterface plugUsbDevice(const std::wstring& instanceId);
    void unplugUsbDevice(const std::wstring& instanceId);
    // Any device interface arriving or leaving (for other parts of the machine).
    void deviceInterfaceArrived(const DeviceInterface& device);
    void deviceInterfaceRemoved(const DeviceInterface& device);

    // ---- System broadcasts ----
    // The entry point for every system broadcast; returns false when a window refused.
    bool broadcast(const SystemBroadcast& broadcast);
    // The user logs off or shuts down: WM_QUERYENDSESSION, then WM_ENDSESSION telling whether
    // the session ends. Returns whether it ends (no window refused).
    bool endSession(bool logoff);
    void changeSetting(uint32_t action, std::wstring area);
    void powerEvent(PowerEvent event);
    // The console display goes off, on or dim (the PC's own power plan or its user): windows
    // registered for the setting get its new value.
    void consoleDisplay(ConsoleDisplay state);
    void sessionEvent(SessionEvent event);
    uint32_t sessionId() const noexcept { return 1; }

private:
    static constexpr uint32_t kDesktopWindow = 0x10010;

    struct Hotkey {
        uint32_t modifiers;
        uint32_t key;
        uint32_t processId;
    };

    // A simulated program's window following the user's drag.
    struct MoveSizeLoop {
        uint32_t window = 0;
        // The part pressed, as WM_NCHITTEST names it: the caption moves, a border sizes.
        int32_t part = 0;
        int32_t startX = 0;
        int32_t startY = 0;
        Rect startRect;
        // The sizes a border's drag keeps the window between, fixed when the loop starts as
        // Windows asks WM_GETMINMAXINFO then.
        Size minTrack;
        Size maxTrack;
    };

    // With mutex_ held.
    DesktopWindow* find(uint32_t handle);
    const DesktopWindow* find(uint32_t handle) const;
    WinEventRecord eventFor(WinEvent event, const DesktopWindow& window) const;
    void insertInOrder(uint32_t handle);
    void removeLocked(uint32_t handle, std::vector<WinEventRecord>& events);
    // The displays as they are now, read before mutex_ is taken (the displays call into the
    // desktop); none when the machine's displays section is malformed.
    std::optional<DisplayState> displaysNow() const;
    // Where the window goes when maximised.
    Rect maximizedRect(const DesktopWindow& window, const std::optional<DisplayState>& displays) const;
    void setShowStateLocked(DesktopWindow& window, ShowState state, const std::optional<DisplayState>& displays,
                            std::vector<WinEventRecord>& events);
    void setForegroundLocked(uint32_t handle, std::vector<WinEventRecord>& events);
    void beginMoveSize(uint32_t handle, bool holdButton);
    void addLocked(uint32_t handle, WindowDescription description, const std::optional<DisplayState>& displays,
                   std::vector<WinEventRecord>& events);
    void moveWindowLocked(DesktopWindow& window, Rect rect, std::vector<WinEventRecord>& events);
    uint32_t windowFromPointLocked(int32_t x, int32_t y) const;
    // A press the program left: activates a simulated program's window and may start its loop.
    void pressSimulatedLocked(MouseButton button, int32_t x, int32_t y, uint32_t target,
                              const std::optional<DisplayState>& displays, std::vector<WinEventRecord>& events);
    Rect loopRectLocked(const MoveSizeLoop& loop, int32_t x, int32_t y) const;
    // Hands pointer input to the program; whether it took it.
    bool offerToProgram(const PointerInput& input);
    void readDescription(const pugi::xml_node& section);
    void readWindows(const pugi::xml_node& parentNode, uint32_t processId, uint32_t parent,
                     const std::map<std::wstring, uint32_t>& describedProcesses);

    // Raises the collected events; called without mutex_.
    void raise(const std::vector<WinEventRecord>& events);
    DesktopListener* listener() const;

    Machine& machine_;
    std::filesystem::path handleCounter_;
    mutable std::mutex mutex_;
    DesktopListener* listener_ = nullptr;
    std::map<uint32_t, Process> processes_;
    uint32_t nextProcessId_;
    uint32_t nextThreadId_;
    uint32_t systemProcess_ = 0;
    std::unordered_map<uint32_t, DesktopWindow> windows_;
    // Every window handle, topmost band first, then the rest, each from the top down.
    std::vector<uint32_t> order_;
    uint32_t foreground_ = 0;
    std::unordered_map<uint32_t, std::vector<ReceivedMessage>> received_;
    Rect screen_{0, 0, 1920, 1080};
    uint32_t dpi_ = 96;
    std::unordered_map<uint64_t, Hotkey> hotkeys_;
    std::map<std::wstring, DeviceInterface> usbDevices_;
    std::optional<MoveSizeLoop> moveSize_;
    bool foregroundLockEnabled_ = false;
};

} // namespace sim
