// Touch input and gestures: windows registered for touch get WM_TOUCH with the contacts of
// each frame, others WM_GESTURENOTIFY and WM_GESTURE for what the system recognised. The
// primary contact also moves the cursor and gives the window the mouse press, moves and
// release Windows derives from touch, after the WM_TOUCH.
#include "TouchInput.h"
#include "WindowManager.h"

#include "kernel/Kernel.h"

#include <sim/MousePointer.h>
#include <sim/UserInput.h>
#include <sim/TouchScreen.h>

#include <map>

namespace win32::window {
namespace {

// Holds the contacts of one WM_TOUCH frame behind the handle posted with it; GetTouchInputInfo
// copies from it, and CloseTouchInputHandle closes the handle.
class TouchInputs : public kernel::Object {
public:
    explicit TouchInputs(std::vector<TOUCHINPUT> inputs) : inputs(std::move(inputs)) {}
    const std::vector<TOUCHINPUT> inputs;
};

// Counted on the machine while open, so that tests see a handle nobody closed.
class GestureRecord : public kernel::Object {
public:
    // The touch screen is looked up once here so that the destructor reports the close to the same
    // component the open went to.
    explicit GestureRecord(GESTUREINFO info) : info(info), touchScreen_(sim::Machine::current().component<sim::TouchScreen>())
    {
        touchScreen_.gestureInfoOpened();
    }
    ~GestureRecord() override { touchScreen_.gestureInfoClosed(); }
    const GESTUREINFO info;

private:
    sim::TouchScreen& touchScreen_;
};

// Windows registered for touch, with their flags; guarded by kernel::lock().
std::map<uintptr_t, ULONG>& touchWindowsLocked()
{
    // The map is never deleted, so it stays usable during static destruction at exit; it is keyed
    // by the HWND's value.
    static auto* windows = new std::map<uintptr_t, ULONG>;
    return *windows;
}

// Looks up a window's registration under the lock; nullopt means the window is not registered for
// touch.
std::optional<ULONG> touchFlags(HWND window)
{
    std::lock_guard guard(kernel::lock());
    const auto found = touchWindowsLocked().find(reinterpret_cast<uintptr_t>(window));
    if (found == touchWindowsLocked().end())
        return std::nullopt;
    return found->second;
}

// The mouse input Windows derives from the primary contact: the user's hand on the machine's
// mouse, which moves the pointer and reaches the window under it.
void deriveMouse(const sim::TouchContact& contact)
{
    auto& mouse = sim::Machine::current().component<sim::MousePointer>();
    // Down presses the left button at the contact, Move only moves the pointer, and Up releases
    // the button where the contact lifted.
    switch (contact.phase) {
    case sim::TouchContact::Phase::Down:
        mouse.press(sim::MouseButton::Left, contact.x, contact.y);
        break;
    case sim::TouchContact::Phase::Move:
        mouse.moveTo(contact.x, contact.y);
        break;
    case sim::TouchContact::Phase::Up:
        mouse.release(sim::MouseButton::Left, contact.x, contact.y);
        break;
    }
}

// Down and Move add INRANGE, while any other phase gives UP without INRANGE; the primary contact
// also gets PRIMARY.
DWORD touchEventFlags(const sim::TouchContact& contact)
{
    DWORD flags = contact.primary ? TOUCHEVENTF_PRIMARY : 0;
    switch (contact.phase) {
    case sim::TouchContact::Phase::Down:
        return flags | TOUCHEVENTF_DOWN | TOUCHEVENTF_INRANGE;
    case sim::TouchContact::Phase::Move:
        return flags | TOUCHEVENTF_MOVE | TOUCHEVENTF_INRANGE;
    default:
        return flags | TOUCHEVENTF_UP;
    }
}

// Each coordinate is cast to SHORT, which fits values from -32768 to 32767.
POINTS toPoints(int32_t x, int32_t y)
{
    return POINTS{static_cast<SHORT>(x), static_cast<SHORT>(y)};
}

// Receives the touch screen's frames and gestures for a window handle and answers false for a
// window that is not this process's.
class TouchBridge : public sim::TouchListener {
public:
    bool touchFrame(uint32_t handle, const std::vector<sim::TouchContact>& contacts) override
    {
        const HWND window = toHwnd(handle);
        if (!local(window))
            return false;
        if (touchFlags(window)) {
            std::vector<TOUCHINPUT> inputs;
            for (const sim::TouchContact& contact : contacts) {
                TOUCHINPUT input{};
                // TOUCHINPUT coordinates are in hundredths of a pixel, so a contact at x 12
                // reports 1200.
                input.x = contact.x * 100;
                input.y = contact.y * 100;
                input.hSource = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(1));
                input.dwID = contact.id;
                input.dwFlags = touchEventFlags(contact);
                input.dwTime = GetTickCount();
                inputs.push_back(input);
            }
            // The contact count goes in the low word of wParam; the contacts, now held by the new
            // handle, reach the program through GetTouchInputInfo.
            const auto count = static_cast<WORD>(inputs.size());
            const HANDLE inputHandle = kernel::addHandle(std::make_shared<TouchInputs>(std::move(inputs)));
            PostMessageW(window, WM_TOUCH, MAKEWPARAM(count, 0), reinterpret_cast<LPARAM>(inputHandle));
        }
        // After the WM_TOUCH, which is queued first.
        for (const sim::TouchContact& contact : contacts)
            if (contact.primary)
                deriveMouse(contact);
        // The mouse is derived from the primary contact whether or not the window registered for
        // touch.
        return true;
    }

    bool gesture(uint32_t handle, const std::vector<sim::GestureStep>& steps) override
    {
        const HWND window = toHwnd(handle);
        if (!local(window) || steps.empty())
            return false;
        // Gesture instance ids are shared by all windows and count up from 1, one per gesture.
        static DWORD instance = 0;
        const DWORD instanceId = ++instance;
        GESTURENOTIFYSTRUCT notify{sizeof(GESTURENOTIFYSTRUCT), 0, window, toPoints(steps[0].x, steps[0].y),
                                   instanceId};
        // WM_GESTURENOTIFY is sent, not posted, so the window handles it before any of the posted
        // WM_GESTUREs; it carries the first step's location.
        SendMessageW(window, WM_GESTURENOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
        DWORD sequence = 0;
        for (const sim::GestureStep& step : steps) {
            GESTUREINFO info{};
            info.cbSize = sizeof(GESTUREINFO);
            info.dwFlags = step.flags;
            info.dwID = step.id;
            info.hwndTarget = window;
            info.ptsLocation = toPoints(step.x, step.y);
            info.dwInstanceID = instanceId;
            // Sequence ids restart for each gesture: three steps get 1, 2 and 3.
            info.dwSequenceID = ++sequence;
            info.ullArguments = step.arguments;
            // Each step gets its own handle, and its record stays counted on the machine while it
            // is open.
            const HANDLE gestureHandle = kernel::addHandle(std::make_shared<GestureRecord>(info));
            PostMessageW(window, WM_GESTURE, step.id, reinterpret_cast<LPARAM>(gestureHandle));
        }
        return true;
    }
};

// Succeeds for this process's windows; otherwise it sets ERROR_ACCESS_DENIED when the handle names
// another program's window and ERROR_INVALID_WINDOW_HANDLE when it names none.
BOOL ownWindowOrFail(HWND window)
{
    if (local(window))
        return TRUE;
    SetLastError(describe(window) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
}

} // namespace

void listenForTouch()
{
    // There is one bridge for the process, so calling this again points the touch screen at the
    // same object.
    static TouchBridge bridge;
    sim::Machine::current().component<sim::TouchScreen>().setListener(&bridge);
}

} // namespace win32::window

using namespace win32::window;
namespace kernel = win32::kernel;

BOOL WINAPI RegisterTouchWindow(HWND window, ULONG flags)
{
    if (!ownWindowOrFail(window))
        return FALSE;
    // Only TWF_FINETOUCH and TWF_WANTPALM may be set; zero flags are accepted.
    if (flags & ~ULONG{TWF_FINETOUCH | TWF_WANTPALM}) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Listening starts with the first registration; registering a window again replaces its stored
    // flags.
    listenForTouch();
    std::lock_guard guard(kernel::lock());
    touchWindowsLocked()[reinterpret_cast<uintptr_t>(window)] = flags;
    return TRUE;
}

BOOL WINAPI UnregisterTouchWindow(HWND window)
{
    if (!ownWindowOrFail(window))
        return FALSE;
    std::lock_guard guard(kernel::lock());
    // Erasing a window that was never registered still succeeds.
    touchWindowsLocked().erase(reinterpret_cast<uintptr_t>(window));
    return TRUE;
}

BOOL WINAPI IsTouchWindow(HWND window, PULONG flags)
{
    // The flags are written whenever a registration is found, even when IsWindow then fails and
    // the answer is FALSE.
    const std::optional<ULONG> registered = touchFlags(window);
    if (registered && flags)
        *flags = *registered;
    return registered && IsWindow(window) ? TRUE : FALSE;
}

BOOL WINAPI GetTouchInputInfo(HTOUCHINPUT input, UINT count, PTOUCHINPUT inputs, int size)
{
    const auto found = kernel::objectAs<TouchInputs>(input);
    if (!found) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!inputs || count == 0 || size != static_cast<int>(sizeof(TOUCHINPUT))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Copies no more than the frame holds: asking for 5 of a 2-contact frame fills 2 entries,
    // leaves the rest untouched, and still returns TRUE.
    const size_t copied = std::min<size_t>(count, found->inputs.size());
    std::copy(found->inputs.begin(), found->inputs.begin() + static_cast<std::ptrdiff_t>(copied), inputs);
    return TRUE;
}

BOOL WINAPI CloseTouchInputHandle(HTOUCHINPUT input)
{
    // The type check comes first so that a handle of another kind is refused rather than closed.
    if (!kernel::objectAs<TouchInputs>(input)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return kernel::closeHandle(input) ? TRUE : FALSE;
}

BOOL WINAPI GetGestureInfo(HGESTUREINFO gesture, PGESTUREINFO info)
{
    const auto found = kernel::objectAs<GestureRecord>(gesture);
    if (!found) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The caller's cbSize must match exactly; the whole stored record, cbSize included, then
    // overwrites the caller's.
    if (!info || info->cbSize != sizeof(GESTUREINFO)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *info = found->info;
    return TRUE;
}

BOOL WINAPI CloseGestureInfoHandle(HGESTUREINFO gesture)
{
    if (!kernel::objectAs<GestureRecord>(gesture)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return kernel::closeHandle(gesture) ? TRUE : FALSE;
}
