#include "DPMenuBar.h"

#include "DPMenu.h"
#include "IDesktopPartition.h"
#include "MenuIcons.h"
#include "PartitionJob.h"
#include "PartitionMessage.h"
#include "PartitionMessageQueue.h"
#include "WindowClassification.h"

#include <DebugPrint.h>
#include <PartitionServices.h>

#include <objbase.h>
#include <gdiplus.h>

namespace VMK {
namespace {

constexpr int kCreateWaitMs = 1000;
constexpr DWORD kButtonStyle = WS_POPUP | WS_CLIPSIBLINGS;
constexpr DWORD kButtonExStyle = WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW;

// The button of the window manager; the class's procedure serves it.
std::atomic<DPMenuBar*> g_menuBar{nullptr};

bool registerButtonClass(WNDPROC procedure)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW));
    windowClass.lpszClassName = DPMenuBar::kClassName;
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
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

} // namespace

DPMenuBar::DPMenuBar(IDesktopPartition* partition) : m_partition(partition) {}

DPMenuBar::~DPMenuBar()
{
    DPMenuBar* self = this;
    g_menuBar.compare_exchange_strong(self, nullptr);
    // Only the window thread can destroy them; a thread's windows end with it otherwise.
    destroyIfExists(m_button);
    destroyIfExists(m_messageWindow);
    if (m_icon != nullptr)
        DestroyIcon(m_icon);
}

HWND DPMenuBar::create()
{
    if (const HWND button = m_button)
        return button;
    g_menuBar = this;
    if (!callOnWindowThread(m_partition, [this] { makeMessageWindow(); }, kCreateWaitMs)) {
        DebugPrint(L"[DPMenuBar::create] the partition's window thread did not take the job\n");
        return nullptr;
    }
    return m_button;
}

void DPMenuBar::makeMessageWindow()
{
    if (m_icon == nullptr)
        m_icon = LoadMenuIcon(L"deskpart_titlemenu_old.ico");
    if (m_messageWindow != nullptr || !registerButtonClass(windowProc))
        return;
    m_messageWindow = CreateWindowExW(0, kClassName, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      GetModuleHandleW(nullptr), nullptr);
    if (m_messageWindow == nullptr)
        DebugPrint(L"[DPMenuBar] no message window: %lu\n", GetLastError());
}

LRESULT DPMenuBar::carryOn(HWND target)
{
    if (target == m_target || !IsWindow(target))
        return 0;
    m_target = target;
    HWND button = nullptr;
    // Such programs keep their own windows above owned ones: the button floats on top instead.
    if (!isAutodeskWindow(target))
        button = createButton(target, kButtonExStyle);
    if (button == nullptr)
        button = createButton(nullptr, kButtonExStyle | WS_EX_TOPMOST);
    const HWND previous = m_button.exchange(button);
    if (previous != button)
        destroyIfExists(previous);
    return 1;
}

void DPMenuBar::paint(HWND window)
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

void DPMenuBar::showMenu(HWND window)
{
    queuePartitionMessage(kTitleBarMessage, 0, 0, nullptr);
    showPartitionPopup(window, isPictureInPictureWindow(m_target) ? TPM_BOTTOMALIGN : TPM_RIGHTALIGN);
}

LRESULT CALLBACK DPMenuBar::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DPMenuBar* bar = g_menuBar;
    if (bar == nullptr)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case kTargetMessage:
        return bar->carryOn(reinterpret_cast<HWND>(wParam));
    case WM_PAINT:
        bar->paint(window);
        return 0;
    case WM_LBUTTONDOWN:
        queuePartitionMessage(kTitleBarMessage, reinterpret_cast<INT_PTR>(HWND(bar->m_target)), 1, nullptr);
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

} // namespace VMK
