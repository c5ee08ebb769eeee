#include "DPMenuBar.h"

#include "DPMenu.h"
#include "IDesktopPartition.h"
#include "MenuIcons.h"
#include "PartitionJob.h"
#include "PartitionMessage.h"
#include "PartitionMessageQueue.h"
#include "PartitionWindowClass.h"
#include "WindowClassification.h"

#include <DebugPrint.h>
#include <PartitionServices.h>

#include <objbase.h>
#include <gdiplus.h>

#include <atomic>
#include <mutex>

namespace VMK {

// The window thread's half of the menu bar.
class MenuBarWindows {
public:
    MenuBarWindows() = default;
    ~MenuBarWindows();
    MenuBarWindows(const MenuBarWindows&) = delete;
    MenuBarWindows& operator=(const MenuBarWindows&) = delete;

    // On the window thread, as are the rest but forget.
    void makeMessageWindow(const std::shared_ptr<MenuBarWindows>& self);
    LRESULT carryOn(HWND target);
    void paint(HWND window);
    void showMenu(HWND window);
    // Destroys the windows; nothing is made after.
    void end();
    // Any thread: the class's windows are no longer served by these.
    void forget();

    // Written on the window thread; the menu bar reads them from its caller's.
    std::atomic<HWND> messageWindow{nullptr};
    std::atomic<HWND> button{nullptr};
    std::atomic<HWND> target{nullptr};

private:
    HICON m_icon = nullptr; // the button's picture
    bool m_ended = false;
};

namespace {

constexpr int kCreateWaitMs = 1000;
constexpr DWORD kButtonStyle = WS_POPUP | WS_CLIPSIBLINGS;
constexpr DWORD kButtonExStyle = WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW;

// The windows the class's procedure serves: the newest menu bar's, until they end.
std::mutex g_servedLock;
std::shared_ptr<MenuBarWindows> g_served;

std::shared_ptr<MenuBarWindows> served()
{
    std::lock_guard lock(g_servedLock);
    return g_served;
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

bool registerButtonClass()
{
    PartitionClassLook look;
    look.cursor = LoadCursorW(nullptr, IDC_ARROW);
    look.background = systemColourBackground(COLOR_MENU);
    return registerPartitionClass(GetModuleHandleW(nullptr), DPMenuBar::kClassName, &windowProc, look);
}

HWND createButton(HWND owner, DWORD exStyle)
{
    return CreateWindowExW(exStyle, DPMenuBar::kClassName, DPMenuBar::kButtonTitle, kButtonStyle, 0, 0, 0, 0, owner,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

void destroyIfExists(HWND window)
{
    if (window != nullptr && IsWindow(window))
        DestroyWindow(window);
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const std::shared_ptr<MenuBarWindows> bar = served();
    if (bar == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case DPMenuBar::kTargetMessage:
        return bar->carryOn(reinterpret_cast<HWND>(wParam));
    case WM_PAINT:
        bar->paint(window);
        return 0;
    case WM_LBUTTONDOWN:
        queuePartitionMessage(kTitleBarMessage, reinterpret_cast<INT_PTR>(HWND(bar->target)), 1, nullptr);
        return 0;
    case WM_RBUTTONDOWN:
        bar->showMenu(window);
        return 0;
    case WM_COMMAND:
        return SendMessageW(DPPluginWindow, WM_COMMAND, wParam, lParam);
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace

MenuBarWindows::~MenuBarWindows()
{
    if (m_icon != nullptr)
        DestroyIcon(m_icon);
}

void MenuBarWindows::makeMessageWindow(const std::shared_ptr<MenuBarWindows>& self)
{
    if (m_ended)
        return;
    {
        std::lock_guard lock(g_servedLock);
        g_served = self;
    }
    if (m_icon == nullptr)
        m_icon = LoadMenuIcon(L"deskpart_titlemenu_old.ico");
    if (messageWindow != nullptr || !registerButtonClass())
        return;
    messageWindow = CreateWindowExW(0, DPMenuBar::kClassName, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
    if (messageWindow == nullptr)
        DebugPrint(L"[DPMenuBar] no message window: %lu\n", GetLastError());
}

LRESULT MenuBarWindows::carryOn(HWND newTarget)
{
    if (newTarget == target || !IsWindow(newTarget))
        return 0;
    target = newTarget;
    HWND made = nullptr;
    // Such programs keep their own windows above owned ones: the button floats on top instead.
    if (!isAutodeskWindow(newTarget))
        made = createButton(newTarget, kButtonExStyle);
    if (made == nullptr)
        made = createButton(nullptr, kButtonExStyle | WS_EX_TOPMOST);
    const HWND previous = button.exchange(made);
    if (previous != made)
        destroyIfExists(previous);
    return 1;
}

void MenuBarWindows::paint(HWND window)
{
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(window, &paint);
    Gdiplus::GpGraphics* graphics = nullptr;
    Gdiplus::GpBitmap* picture = nullptr;
    RECT client{};
    GetClientRect(window, &client);
    if (dc != nullptr && m_icon != nullptr && Gdiplus::DllExports::GdipCreateFromHDC(dc, &graphics) == Gdiplus::Ok &&
        Gdiplus::DllExports::GdipCreateBitmapFromHICON(m_icon, &picture) == Gdiplus::Ok) {
        UINT width = 0;
        UINT height = 0;
        Gdiplus::DllExports::GdipGetImageWidth(picture, &width);
        Gdiplus::DllExports::GdipGetImageHeight(picture, &height);
        Gdiplus::DllExports::GdipDrawImageRectRectI(graphics, picture, 0, 0, client.right, client.bottom, 0, 0,
                                                    static_cast<INT>(width), static_cast<INT>(height),
                                                    Gdiplus::UnitPixel, nullptr, nullptr, nullptr);
    }
    if (picture != nullptr)
        Gdiplus::DllExports::GdipDisposeImage(picture);
    if (graphics != nullptr)
        Gdiplus::DllExports::GdipDeleteGraphics(graphics);
    EndPaint(window, &paint);
}

void MenuBarWindows::showMenu(HWND window)
{
    queuePartitionMessage(kTitleBarMessage, 0, 0, nullptr);
    showPartitionPopup(window, isPictureInPictureWindow(target) ? TPM_BOTTOMALIGN : TPM_RIGHTALIGN);
}

void MenuBarWindows::end()
{
    m_ended = true;
    destroyIfExists(button.exchange(nullptr));
    destroyIfExists(messageWindow.exchange(nullptr));
    forget();
}

void MenuBarWindows::forget()
{
    std::lock_guard lock(g_servedLock);
    if (g_served.get() == this)
        g_served.reset();
}

DPMenuBar::DPMenuBar(IDesktopPartition* partition)
    : m_partition(partition), m_windows(std::make_shared<MenuBarWindows>())
{
}

DPMenuBar::~DPMenuBar()
{
    const std::shared_ptr<MenuBarWindows> windows = m_windows;
    const HWND messageWindow = windows->messageWindow;
    if (messageWindow != nullptr && GetWindowThreadProcessId(messageWindow, nullptr) == GetCurrentThreadId()) {
        windows->end();
        return;
    }
    // From another thread the windows end on theirs, after any creation still queued there. A
    // window thread that takes no job has stopped, and its windows ended with it.
    if (!callOnWindowThread(m_partition, [windows] { windows->end(); }))
        windows->forget();
}

HWND DPMenuBar::create()
{
    if (const HWND button = m_windows->button)
        return button;
    const std::shared_ptr<MenuBarWindows> windows = m_windows;
    if (!callOnWindowThread(m_partition, [windows] { windows->makeMessageWindow(windows); }, kCreateWaitMs)) {
        DebugPrint(L"[DPMenuBar::create] the partition's window thread did not take the job\n");
        return nullptr;
    }
    return m_windows->button;
}

HWND DPMenuBar::messageWindow() const noexcept
{
    return m_windows->messageWindow;
}

HWND DPMenuBar::buttonWindow() const noexcept
{
    return m_windows->button;
}

HWND DPMenuBar::targetWindow() const noexcept
{
    return m_windows->target;
}

} // namespace VMK
