// Painting: update regions, WM_PAINT and WM_ERASEBKGND, BeginPaint and EndPaint.
#include "UpdateRegions.h"

#include "gdi/GdiObjects.h"

#include <sim/LayeredWindows.h>
#include <sim/WindowSurfaces.h>

namespace win32::window {
namespace {

// An update region is kept only as its bounding rectangle, together with the owning thread, which
// windowsToPaintLocked matches, and whether WM_ERASEBKGND is still owed.
struct UpdateRegion {
    DWORD threadId = 0;
    RECT bounds{};
    bool erase = false;
};

// Guarded by kernel::lock().
std::unordered_map<uintptr_t, UpdateRegion>& regionsLocked()
{
    // Allocated once and never destroyed, so the map stays usable even during static destruction.
    static auto* regions = new std::unordered_map<uintptr_t, UpdateRegion>;
    return *regions;
}

uintptr_t key(HWND window)
{
    return reinterpret_cast<uintptr_t>(window);
}

// Whether the window paints through WM_PAINT: a visible window of this process that does not
// show a picture of its own (a layered window does only once SetLayeredWindowAttributes gave
// it its look).
bool paints(HWND window, const std::optional<sim::DesktopWindow>& described)
{
    // A window that is unknown or hidden gets no region, so an invalidation of it is simply
    // dropped.
    if (!described || !IsWindowVisible(window))
        return false;
    if (!(described->exStyle & WS_EX_LAYERED))
        return true;
    return sim::Machine::current().component<sim::LayeredWindows>().hasAttributes(described->handle);
}

RECT clientRect(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    return client;
}

void addToRegion(HWND window, const RECT& area, bool erase)
{
    auto target = local(window);
    if (!target)
        return;
    std::lock_guard guard(kernel::lock());
    UpdateRegion& region = regionsLocked()[key(window)];
    region.threadId = target->threadId;
    // The union grows the bounds: (0,0,50,50) with (100,0,120,10) gives (0,0,120,50); starting
    // from empty bounds it gives the area itself.
    UnionRect(&region.bounds, &region.bounds, &area);
    // Once set, erase stays set until BeginPaint takes the region or GetUpdateRect erases.
    region.erase = region.erase || erase;
    // QS_PAINT is recorded as arrived for the owning thread, and waiters are woken to see it.
    if (auto queue = queueLocked(target->threadId, false))
        queue->newBits |= QS_PAINT;
    kernel::notifyAll();
}

// Takes the region away (validates it); answers what it was.
UpdateRegion takeRegion(HWND window)
{
    std::lock_guard guard(kernel::lock());
    auto& regions = regionsLocked();
    const auto found = regions.find(key(window));
    // A window with no region gives an empty one, so BeginPaint then paints an empty rectangle.
    if (found == regions.end())
        return UpdateRegion{};
    const UpdateRegion taken = found->second;
    regions.erase(found);
    return taken;
}

// A device context of the window that draws only inside `clip`.
HDC clippedDc(HWND window, const RECT& clip, bool paint)
{
    gdi::DeviceContext context;
    context.kind = gdi::DcKind::Window;
    context.window = window;
    // The paint flag marks the context as BeginPaint's, which EndPaint requires.
    context.paint = paint;
    context.clip = clip;
    return gdi::addDeviceContext(std::move(context));
}

bool eraseBackground(HWND window, const RECT& area)
{
    // A temporary context clipped to the area, removed again once the handler returns.
    const HDC dc = clippedDc(window, area, false);
    const bool erased = SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
    gdi::removeDeviceContext(dc, gdi::DcKind::Window);
    return erased;
}

// What stays of `bounds` once `taken` is validated, as a rectangle: less a whole side when
// `taken` spans it, else all of it (the region is kept only as its bounds).
RECT remainingBounds(const RECT& bounds, const RECT& taken)
{
    // With bounds (0,0,100,100), validating (0,0,100,30) leaves (0,30,100,100); validating
    // (20,20,50,50) inside it leaves all of it, and validating nothing of it leaves it unchanged.
    RECT overlap{};
    if (!IntersectRect(&overlap, &bounds, &taken))
        return bounds;
    if (EqualRect(&overlap, &bounds))
        return RECT{};
    RECT left = bounds;
    const bool fullWidth = overlap.left == bounds.left && overlap.right == bounds.right;
    const bool fullHeight = overlap.top == bounds.top && overlap.bottom == bounds.bottom;
    if (fullWidth && overlap.top == bounds.top)
        left.top = overlap.bottom;
    else if (fullWidth && overlap.bottom == bounds.bottom)
        left.bottom = overlap.top;
    else if (fullHeight && overlap.left == bounds.left)
        left.left = overlap.right;
    else if (fullHeight && overlap.right == bounds.right)
        left.right = overlap.left;
    return left;
}

std::shared_ptr<LocalWindow> ownWindow(HWND window)
{
    auto found = local(window);
    // A window that exists but is not this process's gives ERROR_ACCESS_DENIED rather than an
    // invalid handle.
    if (!found)
        SetLastError(describe(window) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
    return found;
}

} // namespace

// Called with the lock held; it also drops the regions of windows that are no longer local, so a
// destroyed window never comes back with WM_PAINT.
std::vector<HWND> windowsToPaintLocked(DWORD threadId)
{
    std::vector<HWND> waiting;
    auto& regions = regionsLocked();
    for (auto it = regions.begin(); it != regions.end();) {
        if (!localLocked(reinterpret_cast<HWND>(it->first))) {
            it = regions.erase(it);
            continue;
        }
        if (it->second.threadId == threadId && !IsRectEmpty(&it->second.bounds))
            waiting.push_back(reinterpret_cast<HWND>(it->first));
        ++it;
    }
    return waiting;
}

void invalidateWhole(HWND window)
{
    if (paints(window, describe(window)))
        addToRegion(window, clientRect(window), true);
}

void clearUpdateRegion(HWND window)
{
    takeRegion(window);
}

void forgetPainting(const std::vector<HWND>& windows)
{
    {
        std::lock_guard guard(kernel::lock());
        for (HWND window : windows)
            regionsLocked().erase(key(window));
    }
    auto& surfaces = sim::Machine::current().component<sim::WindowSurfaces>();
    for (HWND window : windows)
        surfaces.forget(handleValue(window));
}

} // namespace win32::window

using namespace win32::window;
namespace kernel = win32::kernel;

BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase)
{
    // A null window invalidates the whole client area of every top-level window of this process.
    if (!window) {
        // Every window of the program is redrawn.
        for (HWND each : ownTopLevelWindows())
            InvalidateRect(each, nullptr, erase);
        return TRUE;
    }
    if (!ownWindow(window))
        return FALSE;
    if (!paints(window, describe(window)))
        return TRUE;
    RECT area = clientRect(window);
    // The rectangle is cut to the client area: client (0,0,200,100) and rect (150,50,300,300) add
    // (150,50,200,100); a rectangle wholly outside adds nothing and still answers TRUE.
    if (rect && !IntersectRect(&area, &area, rect))
        return TRUE;
    addToRegion(window, area, erase != FALSE);
    return TRUE;
}

BOOL WINAPI ValidateRect(HWND window, const RECT* rect)
{
    if (!ownWindow(window))
        return FALSE;
    std::lock_guard guard(kernel::lock());
    auto& regions = regionsLocked();
    const auto found = regions.find(key(window));
    if (found == regions.end())
        return TRUE;
    // A null rectangle validates the whole region.
    const RECT left = rect ? remainingBounds(found->second.bounds, *rect) : RECT{};
    if (IsRectEmpty(&left))
        regions.erase(found);
    else
        found->second.bounds = left;
    return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND window, LPRECT rect, BOOL erase)
{
    if (!ownWindow(window))
        return FALSE;
    UpdateRegion region;
    {
        std::lock_guard guard(kernel::lock());
        const auto found = regionsLocked().find(key(window));
        if (found != regionsLocked().end())
            region = found->second;
    }
    if (rect)
        *rect = region.bounds;
    const bool pending = !IsRectEmpty(&region.bounds);
    // The erase flag is cleared under the lock before WM_ERASEBKGND is sent outside it, so
    // BeginPaint does not erase the same region again.
    if (pending && erase && region.erase) {
        {
            std::lock_guard guard(kernel::lock());
            const auto found = regionsLocked().find(key(window));
            if (found != regionsLocked().end())
                found->second.erase = false;
        }
        eraseBackground(window, region.bounds);
    }
    return pending ? TRUE : FALSE;
}

HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint)
{
    if (!ownWindow(window))
        return nullptr;
    if (!paint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The region is taken before painting, so an invalidation made while the procedure paints
    // starts a new region and a new WM_PAINT.
    const UpdateRegion region = takeRegion(window);
    *paint = PAINTSTRUCT{};
    paint->hdc = clippedDc(window, region.bounds, true);
    paint->rcPaint = region.bounds;
    // fErase tells the procedure that the background is still to be erased: no WM_ERASEBKGND
    // handler erased it.
    if (region.erase && !IsRectEmpty(&region.bounds)) {
        const bool erased = SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(paint->hdc), 0) != 0;
        paint->fErase = erased ? FALSE : TRUE;
    }
    return paint->hdc;
}

BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint)
{
    if (!paint)
        return FALSE;
    const std::optional<win32::gdi::DeviceContext> context = win32::gdi::deviceContext(paint->hdc);
    // Only a context that BeginPaint made for this same window is accepted; the update region is
    // not touched here.
    if (!context || !context->paint || context->window != window)
        return FALSE;
    return win32::gdi::removeDeviceContext(paint->hdc, win32::gdi::DcKind::Window) ? TRUE : FALSE;
}

BOOL WINAPI UpdateWindow(HWND window)
{
    if (!describe(window)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A window of another process answers TRUE without being painted.
    if (!local(window))
        return TRUE;
    bool pending = false;
    {
        std::lock_guard guard(kernel::lock());
        const auto found = regionsLocked().find(key(window));
        pending = found != regionsLocked().end() && !IsRectEmpty(&found->second.bounds);
    }
    // WM_PAINT at once, without waiting for the thread's queue to be empty.
    if (pending)
        SendMessageW(window, WM_PAINT, 0, 0);
    return TRUE;
}
