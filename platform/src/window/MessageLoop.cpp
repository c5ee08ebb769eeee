// Retrieving and dispatching messages, and waiting for them: the order Windows keeps is sent
// messages (and WinEvent callbacks) first, handled inside the call, then posted messages, then
// WM_QUIT, then WM_PAINT for a window with an update region (it stays until the window is
// validated), then WM_TIMER of a due timer (one per timer however many intervals passed).
#include "UpdateRegions.h"
#include "WindowManager.h"

#include <algorithm>
#include <vector>

namespace win32::window {
namespace {

// The window-filter value -1: a filter set to it admits only messages whose hwnd is null, which
// are the ones posted to the thread rather than to a window.
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

// A Filter{} with every field zero admits every message of every window of the thread, which is
// how presentBitsLocked and WaitMessage use it.
struct Filter {
    HWND window = nullptr;
    UINT min = 0;
    UINT max = 0;

    // Both bounds zero means no range; otherwise the range is inclusive at both ends, so min 0x100
    // and max 0x108 admit 0x100 and 0x108 alike, and a min above the max admits nothing.
    bool message(UINT value) const { return (min == 0 && max == 0) || (value >= min && value <= max); }
    // With the lock held: the window filter takes the window and its descendants.
    bool target(HWND candidate) const
    {
        if (!window)
            return true;
        if (window == kThreadMessagesOnly)
            return candidate == nullptr;
        // Climbs the parent chain of the candidate; the climb ends with false at a window that is
        // not local, and a null candidate never enters the loop, so thread messages fail any
        // real-window filter.
        for (HWND at = candidate; at;) {
            if (at == window)
                return true;
            auto found = localLocked(at);
            at = found ? found->parent : nullptr;
        }
        return false;
    }
};

// Applies the same test as the first loop of takeLocked, so GetMessageW wakes for exactly the
// posted messages it could then take.
bool hasPostedLocked(const ThreadQueue& queue, const Filter& filter)
{
    return std::any_of(queue.posted.begin(), queue.posted.end(),
                       [&](const MSG& m) { return filter.message(m.message) && filter.target(m.hwnd); });
}

// A window of the thread the filter lets through that waits for WM_PAINT.
HWND paintWaitingLocked(const ThreadQueue& queue, const Filter& filter)
{
    // A filter range that leaves out WM_PAINT means no window is offered for painting, however
    // many regions wait.
    if (!filter.message(WM_PAINT))
        return nullptr;
    // The first listed window that passes the filter wins; the list comes from a hash map, so
    // which of several waiting windows comes first is not fixed.
    for (HWND window : windowsToPaintLocked(queue.threadId))
        if (filter.target(window))
            return window;
    return nullptr;
}

// The earliest due time of a timer the filter lets through, or kNever.
uint64_t nextTimerLocked(const ThreadQueue& queue, const Filter& filter)
{
    uint64_t earliest = kernel::kNever;
    if (!filter.message(WM_TIMER))
        return earliest;
    // Timers not yet due count too, since callers use the result as the time to stop waiting.
    for (const Timer& timer : queue.timers) {
        if (filter.target(timer.window))
            earliest = std::min(earliest, timer.dueUs);
    }
    return earliest;
}

// Reports what is in the queue now, whatever filter a caller uses; newBits, by contrast, records
// what arrived since the thread last looked.
UINT presentBitsLocked(const ThreadQueue& queue)
{
    UINT bits = 0;
    for (const MSG& m : queue.posted)
        bits |= m.message == WM_HOTKEY ? QS_HOTKEY : QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    if (queue.quitPosted)
        bits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    if (!queue.sent.empty())
        bits |= QS_SENDMESSAGE;
    if (paintWaitingLocked(queue, Filter{}))
        bits |= QS_PAINT;
    // QS_TIMER is present only once a timer is already due, not while it is merely set.
    if (nextTimerLocked(queue, Filter{}) <= nowUs())
        bits |= QS_TIMER;
    return bits;
}

// With the lock held: the next message the filter lets through, removed when asked.
bool takeLocked(ThreadQueue& queue, const Filter& filter, bool remove, MSG* out)
{
    // Posted messages are searched oldest first; ones before the match that fail the filter stay
    // where they are, so their order is kept.
    for (auto it = queue.posted.begin(); it != queue.posted.end(); ++it) {
        if (filter.message(it->message) && filter.target(it->hwnd)) {
            *out = *it;
            if (remove)
                queue.posted.erase(it);
            return true;
        }
    }
    // WM_QUIT is made from the flag rather than queued, so at most one is pending and its wParam
    // is the last code given to PostQuitMessage.
    if (queue.quitPosted) {
        *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, GetTickCount(), {}};
        if (remove)
            queue.quitPosted = false;
        return true;
    }
    // The update region is left as it is even when removing, so the same window comes back with
    // WM_PAINT until BeginPaint or ValidateRect empties its region.
    if (const HWND window = paintWaitingLocked(queue, filter)) {
        *out = MSG{window, WM_PAINT, 0, 0, GetTickCount(), {}};
        return true;
    }
    const uint64_t now = nowUs();
    Timer* due = nullptr;
    if (filter.message(WM_TIMER)) {
        for (Timer& timer : queue.timers) {
            // Among due timers the filter admits, the earliest due wins; with equal due times the
            // strict comparison keeps the first in list order.
            if (timer.dueUs <= now && filter.target(timer.window) && (!due || timer.dueUs < due->dueUs))
                due = &timer;
        }
    }
    if (due) {
        *out = MSG{due->window, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->procedure), GetTickCount(), {}};
        // Rescheduling counts from now, not from the old due time, so missed intervals fold into
        // one message: an interval of 100 ms that fell due 350 ms ago is next due 100000 µs after
        // now. Peeking without removal leaves the timer due.
        if (remove)
            due->dueUs = now + uint64_t{due->interval} * 1000;
        return true;
    }
    return false;
}

// Validates a window filter: null, -1 (thread messages) or a window of this process.
bool validFilter(HWND window)
{
    // Only null, -1 or a window of this process is accepted; a window of another process fails
    // with ERROR_INVALID_WINDOW_HANDLE.
    if (!window || window == kThreadMessagesOnly)
        return true;
    if (local(window))
        return true;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

} // namespace

// Drains the queue's sent messages, then its WinEvents one at a time, going back to sent messages
// after each, and tells whether anything ran. The lock is released around every callback, so each
// item is popped before unlocking and the loop always takes from the front again.
bool runIncomingLocked(kernel::KernelLock& held, ThreadQueue& queue, bool withWinEvents)
{
    bool ran = false;
    for (;;) {
        if (!queue.sent.empty()) {
            // Shared ownership keeps the record alive for both sides, even when the sender has
            // already given up waiting.
            std::shared_ptr<SentMessage> sent = queue.sent.front();
            queue.sent.pop_front();
            // Once started, a sender that times out can no longer take the message back;
            // sendToLocal removes only records not yet started.
            sent->started = true;
            held.unlock();
            const LRESULT result = callWindow(sent->window, sent->message, sent->wParam, sent->lParam);
            held.lock();
            sent->result = result;
            sent->done = true;
            // Wakes the sender, which waits for done under the same lock.
            kernel::notifyAll();
            ran = true;
            continue;
        }
        // sendToLocal passes false while it waits for a reply, so there only sent messages are
        // handled.
        if (withWinEvents && !queue.winEvents.empty()) {
            const PendingWinEvent event = queue.winEvents.front();
            queue.winEvents.pop_front();
            const auto& hooks = state().hooks;
            // A hook removed since the event was queued is not called any more.
            const bool installed = std::any_of(hooks.begin(), hooks.end(),
                                               [&](const WinEventHook& hook) { return hook.handle == event.hook; });
            if (installed) {
                held.unlock();
                event.procedure(event.hook, event.event, event.window, event.objectId, event.childId, event.threadId,
                                event.time);
                held.lock();
            }
            // An event whose hook is gone still counts as handled: it is dropped, not kept for
            // later.
            ran = true;
            continue;
        }
        return ran;
    }
}

} // namespace win32::window

using namespace win32::window;
namespace kernel = win32::kernel;

// Never waits. A null message pointer gives ERROR_INVALID_PARAMETER; a bad window filter has its
// error set by validFilter.
BOOL WINAPI PeekMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax, UINT remove)
{
    if (!message || !validFilter(window)) {
        if (!message)
            SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const DWORD self = kernel::currentThreadId();
    const Filter filter{window, filterMin, filterMax};
    std::unique_lock held(kernel::lock());
    auto queue = queueLocked(self, true);
    queue->lastLookUs = nowUs();
    // Sent messages and WinEvents are handled inside the call before anything is returned, as the
    // order in the header comment requires.
    runIncomingLocked(held, *queue, true);
    // From here on, what GetQueueStatus reports as arrived and what WaitMessage waits for count
    // only what comes after this look.
    queue->newBits = 0;
    // Without PM_REMOVE the message stays in the queue; WM_PAINT stays in either case.
    return takeLocked(*queue, filter, remove & PM_REMOVE, message) ? TRUE : FALSE;
}

// Returns -1 on a bad argument, FALSE when it takes WM_QUIT (which is removed), and TRUE for any
// other message.
BOOL WINAPI GetMessageW(LPMSG message, HWND window, UINT filterMin, UINT filterMax)
{
    if (!message) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    if (!validFilter(window))
        return -1;
    const DWORD self = kernel::currentThreadId();
    const Filter filter{window, filterMin, filterMax};
    std::unique_lock held(kernel::lock());
    auto queue = queueLocked(self, true);
    for (;;) {
        queue->lastLookUs = nowUs();
        runIncomingLocked(held, *queue, true);
        queue->newBits = 0;
        if (takeLocked(*queue, filter, true, message))
            return message->message == WM_QUIT ? FALSE : TRUE;
        queue->waiting = true;
        // A timer set meanwhile (from another thread) may be due before the wait would end.
        const uint64_t timerDue = nextTimerLocked(*queue, filter);
        // The wait ends at the earliest due timer so that the loop takes it. Any sent message or
        // WinEvent wakes the thread whatever the filter, because they are handled inside the call,
        // while a post the filter refuses does not.
        kernel::waitUntil(held, timerDue, [&] {
            return !queue->sent.empty() || !queue->winEvents.empty() || queue->quitPosted ||
                   hasPostedLocked(*queue, filter) || paintWaitingLocked(*queue, filter) ||
                   nextTimerLocked(*queue, filter) < timerDue;
        });
        queue->waiting = false;
    }
}

// Waits only for input that arrived since the last PeekMessageW or GetMessageW, not for messages
// already queued, and also wakes when a timer falls due; it always answers TRUE.
BOOL WINAPI WaitMessage()
{
    const DWORD self = kernel::currentThreadId();
    std::unique_lock held(kernel::lock());
    auto queue = queueLocked(self, true);
    queue->waiting = true;
    const uint64_t timerDue = nextTimerLocked(*queue, Filter{});
    kernel::waitUntil(held, timerDue, [&] {
        return queue->newBits != 0 || !queue->sent.empty() || !queue->winEvents.empty() ||
               nextTimerLocked(*queue, Filter{}) < timerDue;
    });
    queue->waiting = false;
    queue->lastLookUs = nowUs();
    return TRUE;
}

// The low word holds the asked bits that arrived since the last look and the high word those
// present now. Only the asked arrival bits are cleared, so with a message posted and flags
// QS_POSTMESSAGE a second call gives 0 in the low word but still QS_POSTMESSAGE in the high word
// while the message waits.
DWORD WINAPI GetQueueStatus(UINT flags)
{
    const DWORD self = kernel::currentThreadId();
    std::lock_guard guard(kernel::lock());
    auto queue = queueLocked(self, true);
    const UINT present = presentBitsLocked(*queue) & flags;
    const UINT arrived = queue->newBits & flags;
    queue->newBits &= ~flags;
    return MAKELONG(arrived, present);
}

void WINAPI PostQuitMessage(int exitCode)
{
    const DWORD self = kernel::currentThreadId();
    std::lock_guard guard(kernel::lock());
    auto queue = queueLocked(self, true);
    // A second call before the quit is taken just replaces the code; WM_QUIT still comes after
    // every posted message.
    queue->quitPosted = true;
    queue->quitCode = exitCode;
    queue->newBits |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    kernel::notifyAll();
}

LRESULT WINAPI DispatchMessageW(const MSG* message)
{
    if (!message) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A timer message with a procedure goes to that procedure, never to a window procedure, and
    // answers 0 whether or not a timer matched.
    if (message->message == WM_TIMER && message->lParam) {
        // Only the procedure of a timer that still exists is called: lParam comes from the
        // caller and must not become a way to call an arbitrary address.
        TIMERPROC procedure = nullptr;
        {
            std::lock_guard guard(kernel::lock());
            // The queue is looked up without being created; a thread without a queue has no
            // timers, so nothing is called.
            if (auto queue = queueLocked(kernel::currentThreadId(), false)) {
                for (const Timer& timer : queue->timers) {
                    if (timer.window == message->hwnd && timer.id == message->wParam &&
                        reinterpret_cast<LPARAM>(timer.procedure) == message->lParam)
                        procedure = timer.procedure;
                }
            }
        }
        // Called outside the lock, so the procedure may call back into these functions; its last
        // argument is the current tick count.
        if (procedure)
            procedure(message->hwnd, WM_TIMER, message->wParam, GetTickCount());
        return 0;
    }
    // A thread message has no window procedure to go to and answers 0.
    if (!message->hwnd)
        return 0;
    auto target = local(message->hwnd);
    if (!target) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Only the thread that owns the window dispatches to it.
    if (target->threadId != kernel::currentThreadId()) {
        SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
        return 0;
    }
    return callWindow(message->hwnd, message->message, message->wParam, message->lParam);
}

// Handles key-down messages only. Letters become lower case whatever the shift state, so 'Q'
// (0x51) posts 'q'; digits, space, return, tab, backspace and escape post their own code. Any
// key-down answers TRUE, even one that gives no character.
BOOL WINAPI TranslateMessage(const MSG* message)
{
    if (!message || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN))
        return FALSE;
    // Keys that give a character on any layout; the machine has no keyboard state beyond that.
    const WPARAM key = message->wParam;
    WCHAR character = 0;
    if (key >= 'A' && key <= 'Z')
        character = static_cast<WCHAR>(key - 'A' + 'a');
    else if ((key >= '0' && key <= '9') || key == VK_SPACE || key == VK_RETURN || key == VK_TAB || key == VK_BACK ||
             key == VK_ESCAPE)
        character = static_cast<WCHAR>(key);
    if (character)
        PostMessageW(message->hwnd, message->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, character,
                     message->lParam);
    return TRUE;
}

DWORD WINAPI MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask,
                                         DWORD flags)
{
    // One wait index is kept for input, which answers WAIT_OBJECT_0 + count, so count may be at
    // most MAXIMUM_WAIT_OBJECTS - 1.
    if (count > MAXIMUM_WAIT_OBJECTS - 1 || (count > 0 && !handles)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<std::shared_ptr<kernel::Object>> objects;
    if (!kernel::waitableObjects(count, handles, objects))
        return WAIT_FAILED;
    const DWORD self = kernel::currentThreadId();
    const uint64_t deadline = kernel::deadlineAfter(milliseconds);
    const bool waitAll = flags & MWMO_WAITALL;

    std::unique_lock held(kernel::lock());
    auto queue = queueLocked(self, true);
    auto inputReady = [&] {
        // WinEvent callbacks wait for the thread to pump, whatever it waits for.
        if (!queue->winEvents.empty() && wakeMask)
            return true;
        // With MWMO_INPUTAVAILABLE any input in the queue counts; without it only input that
        // arrived since the last look counts, plus a due timer.
        const UINT bits = (flags & MWMO_INPUTAVAILABLE) ? presentBitsLocked(*queue) : queue->newBits |
                          (presentBitsLocked(*queue) & QS_TIMER);
        return (bits & wakeMask) != 0;
    };
    DWORD result = WAIT_TIMEOUT;
    // With wait-all, every object must be signaled and input ready too, and then all objects are
    // acquired. Otherwise an object that can be acquired wins over input; only when none can does
    // input answer, so with two handles and input ready the result is WAIT_OBJECT_0 + 2.
    auto ready = [&] {
        if (waitAll) {
            // Every object and an input besides.
            if (!kernel::allSignaled(objects, self) || !inputReady())
                return false;
            result = kernel::acquireAll(objects, self);
            return true;
        }
        result = kernel::acquireFirst(objects, self);
        if (result == WAIT_TIMEOUT && inputReady())
            result = WAIT_OBJECT_0 + count;
        return result != WAIT_TIMEOUT;
    };
    // Kept and restored so a wait nested inside another, such as one during a send, leaves the
    // flag as it found it.
    const bool wasWaiting = queue->waiting;
    queue->waiting = true;
    for (;;) {
        // With QS_TIMER asked, the wait also ends when the next timer falls due, so a due timer is
        // seen as input.
        const uint64_t timerDue = (wakeMask & QS_TIMER) ? nextTimerLocked(*queue, Filter{}) : kernel::kNever;
        const bool woken = kernel::waitUntil(held, std::min(deadline, timerDue), [&] {
            return ready() || ((wakeMask & QS_TIMER) && nextTimerLocked(*queue, Filter{}) < timerDue);
        });
        // A wake from a timer change or a due timer without a result loops back; only the deadline
        // ends the call with WAIT_TIMEOUT.
        if (woken && result != WAIT_TIMEOUT)
            break;
        if (nowUs() >= deadline) {
            result = WAIT_TIMEOUT;
            break;
        }
    }
    queue->waiting = wasWaiting;
    return result;
}

DWORD WINAPI MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds,
                                       DWORD wakeMask)
{
    // The BOOL wait-all argument becomes MWMO_WAITALL; no other flag is passed.
    return MsgWaitForMultipleObjectsEx(count, handles, milliseconds, wakeMask, waitAll ? MWMO_WAITALL : 0);
}
