#pragma once
// Internal to the window area: the process's own part of the window manager. What every
// process can see of a window (class name, title, styles, place, z-order) lives on the
// simulated desktop; what only this process knows (window procedures, extra bytes, message
// queues, timers, hooks, hotkeys) lives here, guarded by the kernel lock so that message waits
// are ordinary kernel waits.
//
// Lock order: never call the desktop (sim::Desktop) or a window procedure with kernel::lock()
// held; the desktop calls back into this area (WinEvents, broadcasts, hotkeys).
#include "kernel/Kernel.h"

#include <sim/Desktop.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace win32::window {

struct WindowClass {
    std::wstring name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC procedure = nullptr;
    int classExtra = 0;
    int windowExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HICON smallIcon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::wstring menuName;
    // Windows of this class that exist; a class with windows cannot be unregistered.
    int windows = 0;
};

// A window of this process.
struct LocalWindow {
    HWND handle = nullptr;
    DWORD threadId = 0;
    HWND parent = nullptr;
    bool messageOnly = false;
    std::shared_ptr<WindowClass> windowClass;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    std::vector<uint8_t> extraBytes;
    // DestroyWindow has begun; a nested DestroyWindow does nothing.
    bool destroying = false;
    // The screen has the window: until then, while CreateWindowEx makes it, its absence there
    // does not mean that it went with another window.
    bool onScreen = false;
    UINT dpi = 96;
    // The user is dragging the window (between WM_ENTERSIZEMOVE and WM_EXITSIZEMOVE).
    bool inMoveSizeLoop = false;
    bool sessionNotifications = false;
};

// A message sent to a window of another thread, waiting in that thread's queue.
struct SentMessage {
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // What lParam points to, when the message carries data; kept alive with the message.
    std::shared_ptr<void> payload;
    bool started = false;
    bool done = false;
    LRESULT result = 0;
};

struct PendingWinEvent {
    HWINEVENTHOOK hook = nullptr;
    WINEVENTPROC procedure = nullptr;
    DWORD event = 0;
    HWND window = nullptr;
    LONG objectId = 0;
    LONG childId = 0;
    DWORD threadId = 0;
    DWORD time = 0;
};

struct Timer {
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT interval = 0;
    TIMERPROC procedure = nullptr;
    // Machine time (µs) from which the timer is due.
    uint64_t dueUs = 0;
};

// A thread's message queue, made the first time the thread uses the window manager.
struct ThreadQueue {
    DWORD threadId = 0;
    std::deque<MSG> posted;
    std::deque<std::shared_ptr<SentMessage>> sent;
    std::deque<PendingWinEvent> winEvents;
    // Timers of the thread and of its windows.
    std::vector<Timer> timers;
    bool quitPosted = false;
    int quitCode = 0;
    // QS_* bits of what arrived since the thread last looked at its queue.
    UINT newBits = 0;
    // When the thread last looked at its queue, and whether it is waiting for messages now:
    // a thread that does neither for five seconds is hung.
    uint64_t lastLookUs = 0;
    bool waiting = false;
};

struct WinEventHook {
    HWINEVENTHOOK handle = nullptr;
    DWORD ownerThread = 0;
    DWORD eventMin = 0;
    DWORD eventMax = 0;
    WINEVENTPROC procedure = nullptr;
    DWORD processFilter = 0;
    DWORD threadFilter = 0;
    DWORD flags = 0;
};

struct HotkeyRegistration {
    HWND window = nullptr;
    DWORD threadId = 0;
    int id = 0;
    UINT modifiers = 0;
    UINT key = 0;
};

struct DeviceRegistration {
    HWND window = nullptr;
    bool allClasses = false;
    GUID interfaceClass{};
};

// A window registered for the changes of one power setting.
struct PowerSettingRegistration {
    HWND window = nullptr;
    GUID setting{};
};

// Everything below is guarded by kernel::lock().
struct State {
    std::unordered_map<uintptr_t, std::shared_ptr<LocalWindow>> windows;
    std::unordered_map<DWORD, std::shared_ptr<ThreadQueue>> queues;
    std::vector<std::shared_ptr<WindowClass>> classes;
    std::vector<WinEventHook> hooks;
    uintptr_t nextHook = 0x20000;
    std::map<uint64_t, HotkeyRegistration> hotkeys;
    uint64_t nextHotkeyToken = 1;
    std::map<uintptr_t, DeviceRegistration> devices;
    uintptr_t nextDevice = 0x30000;
    std::map<uintptr_t, PowerSettingRegistration> powerSettings;
    uintptr_t nextPowerSetting = 0x38000;
    UINT_PTR nextThreadTimer = 1;
};

// The current machine's record (see WindowManager.cpp); called with kernel::lock() held.
State& state();

// The desktop of the current machine, with this area listening to it.
sim::Desktop& desktop();

inline uint32_t handleValue(HWND window)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
}
inline HWND toHwnd(uint32_t value)
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
}

// With kernel::lock() held.
std::shared_ptr<LocalWindow> localLocked(HWND window);
std::shared_ptr<ThreadQueue> queueLocked(DWORD threadId, bool create);
bool isHungLocked(const ThreadQueue& queue);
// Appends a posted message; false (with the last error set) when the queue is full.
bool postLocked(ThreadQueue& queue, const MSG& message, UINT arrivalBits);

// Takes the lock briefly.
std::shared_ptr<LocalWindow> local(HWND window);
// What any process can see of a window: this process's, a simulated program's or another
// real process's. Empty for a handle that names no window.
std::optional<sim::DesktopWindow> describe(HWND window);
// The window style with visibility and minimised/maximised state folded in.
DWORD composedStyle(const sim::DesktopWindow& window);
DWORD composedExStyle(const sim::DesktopWindow& window);

// Calls the window's procedure on the calling thread (the window's own thread).
LRESULT callWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Sends to a window of this process and waits as SendMessageTimeout does. Returns false on a
// time-out (ERROR_TIMEOUT) or a window that is gone.
struct SendOptions {
    bool block = false;
    bool abortIfHung = false;
    bool noTimeoutIfNotHung = false;
    DWORD timeoutMs = INFINITE;
    std::shared_ptr<void> payload;
};
bool sendToLocal(const std::shared_ptr<LocalWindow>& target, UINT message, WPARAM wParam, LPARAM lParam,
                 const SendOptions& options, LRESULT* result);

// With the lock held (as `held`): runs the messages other threads sent to the calling thread
// and, when asked, the WinEvent callbacks queued for it. Returns whether it ran any.
bool runIncomingLocked(kernel::KernelLock& held, ThreadQueue& queue, bool withWinEvents);

// The window's own top-level windows on the desktop, in z-order.
std::vector<HWND> ownTopLevelWindows();

// Forgets windows of this process after their thread or owner ended (no messages are sent).
void forgetWindows(const std::vector<HWND>& windows);

// Registered window messages and class atoms, shared by every process of the session.
UINT registerAtom(const std::wstring& name);
std::optional<std::wstring> atomName(UINT atom);

// Tells other real processes of the session about this process's top-level windows.
void publishTopLevelWindows();

} // namespace win32::window

namespace win32::window {

// What the desktop reports, handled by the parts of this area.
void deliverWinEvent(const sim::WinEventRecord& record);
bool deliverBroadcast(const sim::SystemBroadcast& broadcast);
void deliverHotkey(uint64_t token);
// Returns whether the program took the input (see sim::DesktopListener::pointerInput).
bool deliverPointerInput(const sim::PointerInput& input);
void deliverKeyInput(const sim::KeyInput& input);
// The user's move or size of one of this process's top-level windows: the move/size loop's
// messages to its window procedure.
void deliverMoveSize(const sim::WinEventRecord& record);

namespace kernel = win32::kernel;

// The machine clock's time, in which messages are stamped and waits and timeouts run.
uint64_t nowUs();

// How long a thread may leave its queue unlooked at before it counts as hung.
constexpr uint64_t kHungAfterUs = 5'000'000;

} // namespace win32::window
