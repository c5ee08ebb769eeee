// Timers on the machine clock. A timer lives in the queue of the thread that owns its window
// (any thread of the process may set it) or of the thread that set it without a window; its
// WM_TIMER is made when that thread asks for a message and nothing else is waiting.
#include "WindowManager.h"

using namespace win32::window;
namespace kernel = win32::kernel;

UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC procedure)
{
    const UINT interval = std::clamp<UINT>(elapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
    const uint64_t due = sim::Machine::current().clock().nowUs() + uint64_t{interval} * 1000;
    const bool foreign = window && !local(window) && describe(window);
    std::lock_guard guard(kernel::lock());
    std::shared_ptr<ThreadQueue> queue;
    if (window) {
        auto target = localLocked(window);
        if (!target) {
            SetLastError(foreign ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        queue = queueLocked(target->threadId, true);
    } else {
        queue = queueLocked(kernel::currentThreadId(), true);
    }
    auto existing = std::find_if(queue->timers.begin(), queue->timers.end(),
                                 [&](const Timer& t) { return t.window == window && t.id == id; });
    // Without a window the system names the timer, unless the id is one of the thread's timers.
    if (!window && existing == queue->timers.end())
        id = state().nextThreadTimer++;
    const Timer timer{window, id, interval, procedure, due};
    if (existing != queue->timers.end())
        *existing = timer;
    else
        queue->timers.push_back(timer);
    kernel::notifyAll();
    return window && id == 0 ? 1 : id;
}

BOOL WINAPI KillTimer(HWND window, UINT_PTR id)
{
    std::lock_guard guard(kernel::lock());
    std::shared_ptr<ThreadQueue> queue;
    if (window) {
        auto target = localLocked(window);
        if (!target) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        queue = queueLocked(target->threadId, false);
    } else {
        queue = queueLocked(kernel::currentThreadId(), false);
    }
    if (!queue || !std::erase_if(queue->timers, [&](const Timer& t) { return t.window == window && t.id == id; })) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}
