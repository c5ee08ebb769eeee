// Out-of-context WinEvent hooks: every event the desktop raises is queued to each installing
// thread whose hook wants it, and the callback runs when that thread next pumps messages.
#include "WindowManager.h"

namespace win32::window {
namespace {

// Maps the desktop's event kinds to EVENT_ constants; any other kind gives 0, which no hook range
// can include because SetWinEventHook rejects an eventMin of 0.
DWORD eventNumber(sim::WinEvent event)
{
    switch (event) {
    case sim::WinEvent::SystemForeground:
        return EVENT_SYSTEM_FOREGROUND;
    case sim::WinEvent::SystemMoveSizeStart:
        return EVENT_SYSTEM_MOVESIZESTART;
    case sim::WinEvent::SystemMoveSizeEnd:
        return EVENT_SYSTEM_MOVESIZEEND;
    case sim::WinEvent::SystemMinimizeStart:
        return EVENT_SYSTEM_MINIMIZESTART;
    case sim::WinEvent::SystemMinimizeEnd:
        return EVENT_SYSTEM_MINIMIZEEND;
    case sim::WinEvent::ObjectCreate:
        return EVENT_OBJECT_CREATE;
    case sim::WinEvent::ObjectDestroy:
        return EVENT_OBJECT_DESTROY;
    case sim::WinEvent::ObjectShow:
        return EVENT_OBJECT_SHOW;
    case sim::WinEvent::ObjectHide:
        return EVENT_OBJECT_HIDE;
    case sim::WinEvent::ObjectLocationChange:
        return EVENT_OBJECT_LOCATIONCHANGE;
    case sim::WinEvent::ObjectNameChange:
        return EVENT_OBJECT_NAMECHANGE;
    }
    return 0;
}

} // namespace

void deliverWinEvent(const sim::WinEventRecord& record)
{
    // The event number is computed before taking the lock, so the lock is held only for matching
    // hooks and queueing.
    const DWORD event = eventNumber(record.event);
    const DWORD ownProcess = GetCurrentProcessId();
    std::lock_guard guard(kernel::lock());
    for (const WinEventHook& hook : state().hooks) {
        if (event < hook.eventMin || event > hook.eventMax)
            continue;
        // A zero process or thread filter matches every event; a nonzero one must equal the
        // event's.
        if ((hook.processFilter && hook.processFilter != record.processId) ||
            (hook.threadFilter && hook.threadFilter != record.threadId))
            continue;
        // WINEVENT_SKIPOWNPROCESS drops every event raised by this process.
        if ((hook.flags & WINEVENT_SKIPOWNPROCESS) && record.processId == ownProcess)
            continue;
        // WINEVENT_SKIPOWNTHREAD drops only events raised in this process by the thread that
        // installed the hook.
        if ((hook.flags & WINEVENT_SKIPOWNTHREAD) && record.processId == ownProcess &&
            record.threadId == hook.ownerThread)
            continue;
        // Passing false makes no queue, so the hook of a thread without a queue gets nothing.
        auto queue = queueLocked(hook.ownerThread, false);
        if (!queue)
            continue;
        // The event time is narrowed to a DWORD of milliseconds.
        queue->winEvents.push_back(PendingWinEvent{hook.handle, hook.procedure, event, toHwnd(record.window),
                                                   record.objectId, record.childId, record.threadId,
                                                   static_cast<DWORD>(record.timeMs)});
    }
    // Wakes the waiting threads even when no hook took the event.
    kernel::notifyAll();
}

} // namespace win32::window

using namespace win32::window;
namespace kernel = win32::kernel;

HWINEVENTHOOK WINAPI SetWinEventHook(DWORD eventMin, DWORD eventMax, HMODULE, WINEVENTPROC procedure,
                                     DWORD processId, DWORD threadId, DWORD flags)
{
    // An eventMin of zero is rejected, and so is a reversed range; an eventMin equal to eventMax
    // hooks a single event.
    if (eventMin == 0 || eventMin > eventMax) {
        SetLastError(ERROR_INVALID_HOOK_FILTER);
        return nullptr;
    }
    if (!procedure) {
        SetLastError(ERROR_INVALID_FILTER_PROC);
        return nullptr;
    }
    // In-context hooks need a library loaded into every other process; this machine runs the
    // other programs without code, so only out-of-context hooks exist.
    if (flags & WINEVENT_INCONTEXT) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    desktop(); // the desktop reports to this area from now on
    const DWORD self = kernel::currentThreadId();
    std::lock_guard guard(kernel::lock());
    // The installing thread gets its queue now, so that deliverWinEvent has a queue to post to.
    queueLocked(self, true);
    State& s = state();
    WinEventHook hook;
    // Handles step by 4 from s.nextHook, so each hook gets a distinct value for UnhookWinEvent to
    // search for.
    hook.handle = reinterpret_cast<HWINEVENTHOOK>(s.nextHook);
    s.nextHook += 4;
    hook.ownerThread = self;
    hook.eventMin = eventMin;
    hook.eventMax = eventMax;
    hook.procedure = procedure;
    hook.processFilter = processId;
    hook.threadFilter = threadId;
    hook.flags = flags;
    // Hooks are checked in install order, and two hooks that both want an event each queue their
    // own copy.
    s.hooks.push_back(hook);
    return hook.handle;
}

BOOL WINAPI UnhookWinEvent(HWINEVENTHOOK handle)
{
    std::lock_guard guard(kernel::lock());
    auto& hooks = state().hooks;
    const auto found =
        std::find_if(hooks.begin(), hooks.end(), [&](const WinEventHook& hook) { return hook.handle == handle; });
    if (found == hooks.end()) {
        SetLastError(ERROR_INVALID_HOOK_HANDLE);
        return FALSE;
    }
    // Only the thread that set a hook removes it.
    if (found->ownerThread != kernel::currentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    hooks.erase(found);
    return TRUE;
}
