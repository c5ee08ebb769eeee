// The move/size loop Windows runs while the user drags one of this process's top-level windows:
// the window procedure hears WM_ENTERSIZEMOVE when the drag starts, WM_DPICHANGED whenever the
// drag takes the window onto a monitor whose DPI the process sees differently, and
// WM_EXITSIZEMOVE when it ends. Windows sends them; nothing passes through the message queue.
#include "WindowManager.h"
#include "display/DisplayModel.h"
#include "display/Scaling.h"

namespace win32::window {
namespace {

// How long the loop waits for the window's thread before it moves on.
constexpr DWORD kLoopTimeoutMs = 5000;

// The DPI this process is told for the monitor the window is on now.
UINT dpiNow(HWND window)
{
    using namespace win32::display;
    const sim::DisplayState state = displays().state();
    const Awareness awareness = ownAwareness();
    const std::optional<size_t> source = sourceOfHandle(state, MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST));
    if (!source)
        return awareness == Awareness::Unaware ? 96 : state.dpi;
    return dpiSeenBy(awareness, state, *source);
}

void sendFromLoop(const std::shared_ptr<LocalWindow>& target, UINT message, WPARAM wParam, LPARAM lParam,
                  std::shared_ptr<void> payload = {})
{
    SendOptions options;
    options.abortIfHung = true;
    options.timeoutMs = kLoopTimeoutMs;
    options.payload = std::move(payload);
    LRESULT result = 0;
    sendToLocal(target, message, wParam, lParam, options, &result);
}

int scaledLength(int value, UINT numerator, UINT denominator)
{
    return denominator ? static_cast<int>(static_cast<int64_t>(value) * numerator / denominator) : value;
}

} // namespace

void deliverMoveSize(const sim::WinEventRecord& record)
{
    if (record.processId != GetCurrentProcessId())
        return;
    const HWND window = toHwnd(record.window);
    const std::shared_ptr<LocalWindow> target = local(window);
    if (!target || target->parent)
        return;
    switch (record.event) {
    case sim::WinEvent::SystemMoveSizeStart: {
        const UINT dpi = dpiNow(window);
        {
            std::lock_guard guard(kernel::lock());
            target->inMoveSizeLoop = true;
            target->dpi = dpi;
        }
        sendFromLoop(target, WM_ENTERSIZEMOVE, 0, 0);
        return;
    }
    case sim::WinEvent::ObjectLocationChange: {
        const UINT dpi = dpiNow(window);
        UINT previous = 0;
        {
            std::lock_guard guard(kernel::lock());
            if (!target->inMoveSizeLoop || target->dpi == dpi)
                return;
            previous = target->dpi;
            target->dpi = dpi;
        }
        const auto described = desktop().window(handleValue(window));
        if (!described)
            return;
        const sim::Rect& r = described->rect;
        auto suggested = std::make_shared<RECT>(RECT{r.left, r.top, r.left + scaledLength(r.width(), dpi, previous),
                                                     r.top + scaledLength(r.height(), dpi, previous)});
        sendFromLoop(target, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(suggested.get()), suggested);
        return;
    }
    case sim::WinEvent::SystemMoveSizeEnd: {
        {
            std::lock_guard guard(kernel::lock());
            if (!target->inMoveSizeLoop)
                return;
            target->inMoveSizeLoop = false;
        }
        sendFromLoop(target, WM_EXITSIZEMOVE, 0, 0);
        return;
    }
    default:
        return;
    }
}

} // namespace win32::window
