// Creating and destroying the windows of this process.
#include "SystemClasses.h"
#include "TouchInput.h"
#include "WindowClasses.h"
#include "WindowManager.h"

namespace win32::window {
namespace {

// The owner of a top-level window is the top-level window of the parent it was given.
uint32_t rootOf(uint32_t handle)
{
    // Climbs parents to the parentless window. If the starting handle is not on the desktop, or a
    // parent link cannot be found, the handle itself is returned.
    for (auto window = desktop().window(handle); window; window = desktop().window(window->parent)) {
        if (!window->parent)
            return window->handle;
    }
    return handle;
}

sim::Rect initialRect(DWORD style, bool child, const std::shared_ptr<LocalWindow>& parent, int x, int y, int width,
                      int height)
{
    const bool overlapped = !child && !(style & WS_POPUP);
    const sim::Rect screen = desktop().screenRect();
    // Windows places a new overlapped window itself when asked to; others default to 0.
    if (x == CW_USEDEFAULT) {
        x = overlapped ? screen.left + screen.width() / 8 : 0;
        y = overlapped ? screen.top + screen.height() / 8 : 0;
    }
    if (width == CW_USEDEFAULT) {
        width = overlapped ? screen.width() * 3 / 4 : 0;
        height = overlapped ? screen.height() * 3 / 4 : 0;
    }
    int originX = 0;
    int originY = 0;
    // A child's coordinates are offset by its parent's desktop rectangle, so the stored rect is in
    // screen coordinates.
    if (child && parent) {
        if (auto parentWindow = desktop().window(handleValue(parent->handle))) {
            originX = parentWindow->rect.left;
            originY = parentWindow->rect.top;
        }
    }
    return sim::Rect{originX + x, originY + y, originX + x + width, originY + y + height};
}

// The window's subtree on the desktop, parents before children.
void collectTree(uint32_t handle, std::vector<HWND>& tree)
{
    tree.push_back(toHwnd(handle));
    for (uint32_t child : desktop().children(handle))
        collectTree(child, tree);
}

} // namespace
} // namespace win32::window

using namespace win32::window;
namespace kernel = win32::kernel;

HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter)
{
    // A parent of HWND_MESSAGE makes the window message-only, and WS_CHILD is then ignored.
    const bool messageOnly = parent == HWND_MESSAGE;
    const bool child = (style & WS_CHILD) && !messageOnly;
    if (child && !parent) {
        SetLastError(ERROR_TLW_WITH_WSCHILD);
        return nullptr;
    }
    std::shared_ptr<LocalWindow> parentWindow;
    // The owner of a top-level window may be another program's window, as on Windows; a
    // parent is one of the program's own.
    const bool foreignOwner = parent && !messageOnly && !child && !local(parent) && desktop().window(handleValue(parent));
    // Any other non-null parent must be one of this process's windows.
    if (parent && !messageOnly && !foreignOwner) {
        parentWindow = local(parent);
        if (!parentWindow) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    }
    sim::Desktop& screen = desktop();
    const DWORD self = kernel::currentThreadId();
    std::shared_ptr<WindowClass> windowClass;
    {
        std::lock_guard guard(kernel::lock());
        windowClass = findClassLocked(className, instance);
        // The calling thread's message queue is made to exist before any message reaches the new
        // window.
        queueLocked(self, true);
    }
    // Touch and gestures reach the program's windows from its first window on.
    listenForTouch();
    // The system's own classes exist once a program first creates a window of one.
    if (!windowClass && registerSystemClass(className)) {
        std::lock_guard guard(kernel::lock());
        windowClass = findClassLocked(className, instance);
    }
    if (!windowClass) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }

    // A handle this process still knows (the counter wrapped, or a test booted a new machine in
    // the same process) is passed over.
    uint32_t handle = screen.newWindowHandle();
    while (local(toHwnd(handle)))
        handle = screen.newWindowHandle();
    const HWND window = toHwnd(handle);
    // The local record is registered before WM_NCCREATE so messages sent during creation can find
    // the window.
    auto created = std::make_shared<LocalWindow>();
    created->handle = window;
    created->threadId = self;
    created->parent = child ? parent : nullptr;
    created->messageOnly = messageOnly;
    created->windowClass = windowClass;
    created->procedure = windowClass->procedure;
    created->instance = instance;
    created->id = child ? reinterpret_cast<LONG_PTR>(menu) : 0;
    // Extra window bytes are zero-filled to the class's windowExtra size.
    created->extraBytes.assign(static_cast<size_t>(windowClass->windowExtra), 0);
    created->dpi = screen.dpi();
    {
        std::lock_guard guard(kernel::lock());
        state().windows.emplace(reinterpret_cast<uintptr_t>(window), created);
        ++windowClass->windows;
    }

    sim::WindowDescription description;
    description.processId = GetCurrentProcessId();
    description.threadId = self;
    description.className = windowClass->name;
    // Visible, minimized and maximized are cleared so the window starts hidden and restored;
    // ShowWindow applies them after WM_CREATE. Topmost is carried in its own field.
    description.style = style & ~DWORD{WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE};
    description.exStyle = exStyle & ~DWORD{WS_EX_TOPMOST};
    description.topmost = exStyle & WS_EX_TOPMOST;
    description.rect = initialRect(style, child, parentWindow, x, y, width, height);
    description.parent = child ? handleValue(parent) : 0;
    // A top-level window given a parent is owned by that parent's root window.
    description.owner = !child && (parentWindow || foreignOwner) ? rootOf(handleValue(parent)) : 0;
    description.messageOnly = messageOnly;
    screen.addWindow(handle, description);
    {
        std::lock_guard guard(kernel::lock());
        created->onScreen = true;
    }

    // The caller's own x and y (possibly CW_USEDEFAULT) go into CREATESTRUCTW, while the size
    // comes from the computed rectangle.
    CREATESTRUCTW create{parameter, instance, menu, parent, description.rect.height(), description.rect.width(), y, x,
                         static_cast<LONG>(style), windowName, className, exStyle};
    // A FALSE from WM_NCCREATE skips WM_DESTROY: the window gets only WM_NCDESTROY, is forgotten,
    // and creation returns null.
    if (!callWindow(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        callWindow(window, WM_NCDESTROY, 0, 0);
        forgetWindows({window});
        return nullptr;
    }
    // A return of -1 from WM_CREATE destroys the window.
    if (callWindow(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    // The window procedure may have destroyed the window while handling WM_CREATE.
    if (!IsWindow(window))
        return nullptr;
    callWindow(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(description.rect.width(), description.rect.height()));
    // WM_MOVE gets the given coordinates, which are relative to the parent for a child, or the
    // computed position when they were defaulted.
    callWindow(window, WM_MOVE, 0, MAKELPARAM(x == CW_USEDEFAULT ? description.rect.left : x, y == CW_USEDEFAULT ? description.rect.top : y));
    if (style & WS_VISIBLE) {
        // Minimize wins over maximize, and WS_EX_NOACTIVATE shows the window without activating
        // it.
        const int show = (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED
                         : (exStyle & WS_EX_NOACTIVATE)                             ? SW_SHOWNOACTIVATE
                                                                                    : SW_SHOW;
        ShowWindow(window, show);
    }
    return IsWindow(window) ? window : nullptr;
}

BOOL WINAPI DestroyWindow(HWND window)
{
    auto target = local(window);
    // Windows of other processes are refused with ERROR_ACCESS_DENIED, unknown handles with
    // ERROR_INVALID_WINDOW_HANDLE.
    if (!target) {
        SetLastError(describe(window) ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (target->threadId != kernel::currentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    {
        std::lock_guard guard(kernel::lock());
        // A nested call during destruction, such as from WM_DESTROY, returns TRUE without
        // repeating the work.
        if (target->destroying)
            return TRUE;
        target->destroying = true;
    }
    const uint32_t handle = handleValue(window);
    // Owned windows go before their owner.
    for (const sim::DesktopWindow& other : desktop().windows()) {
        // Owned windows are destroyed only if they are local and on the same thread; each such
        // call recurses into that window's own owned windows and subtree.
        if (other.owner == handle && local(toHwnd(other.handle)) && other.threadId == target->threadId)
            DestroyWindow(toHwnd(other.handle));
    }
    std::vector<HWND> tree;
    collectTree(handle, tree);
    const DWORD self = kernel::currentThreadId();
    // Windows in the tree that belong to another thread receive no destroy messages.
    auto ownedHere = [&](HWND h) {
        auto found = local(h);
        return found && found->threadId == self;
    };
    // WM_DESTROY from the parent down, WM_NCDESTROY from the children up.
    for (HWND each : tree) {
        if (ownedHere(each))
            callWindow(each, WM_DESTROY, 0, 0);
    }
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        if (ownedHere(*it))
            callWindow(*it, WM_NCDESTROY, 0, 0);
    }
    forgetWindows({window});
    return TRUE;
}
