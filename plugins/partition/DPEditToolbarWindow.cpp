// The toolbar's window: made, shown, moved to a screen, drawn as a layered picture and driven by
// the mouse, and the tooltips of its buttons.
#include "DPEditToolbar.h"

#include "GridOverlays.h"
#include "IDPCustimization.h"
#include "IDesktopPartition.h"
#include "MenuIcons.h"
#include "PartitionWindowClass.h"
#include "ZoneGeometry.h"

#include <DebugPrint.h>
#include <LayeredPicture.h>

#include <objbase.h>
#include <commctrl.h>
#include <gdiplus.h>

#include <memory>

namespace VMK {
namespace {

using namespace Gdiplus;

constexpr int kRightMargin = 10;
constexpr int kTopMargin = 13;
constexpr int kWindowHeight = 60;

std::unique_ptr<DPEditToolbar>& processToolbar()
{
    static std::unique_ptr<DPEditToolbar> toolbar;
    return toolbar;
}

bool registerToolbarClass(WNDPROC procedure)
{
    PartitionClassLook look;
    look.cursor = LoadCursorW(nullptr, IDC_ARROW);
    look.background = systemColourBackground(COLOR_WINDOW);
    return registerPartitionClass(GetModuleHandleW(nullptr), DPEditToolbar::kClassName, procedure, look);
}

// The point of a mouse message in the window's client pixels.
POINT pointOf(LPARAM lParam)
{
    return {static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))};
}

} // namespace

DPEditToolbar::~DPEditToolbar()
{
    dropImages();
}

DPEditToolbar* DPEditToolbar::current()
{
    return processToolbar().get();
}

void DPEditToolbar::release()
{
    processToolbar().reset();
}

DPEditToolbar& DPEditToolbar::create(IDesktopPartition* partition)
{
    std::unique_ptr<DPEditToolbar>& toolbar = processToolbar();
    if (toolbar && toolbar->m_window != nullptr)
        PostMessageW(toolbar->m_window, WM_CLOSE, 0, 0);
    toolbar = std::make_unique<DPEditToolbar>();
    toolbar->m_partition = partition;
    toolbar->setup();
    return *toolbar;
}

IDPCustimization* DPEditToolbar::customisation() const
{
    return dynamic_cast<IDPCustimization*>(m_partition);
}

unsigned DPEditToolbar::screenFlags() const
{
    return m_partition != nullptr ? m_partition->getFeatureFlags(m_screen) : 0;
}

void DPEditToolbar::setup()
{
    setup(customisation());
    if (m_tooltips != nullptr)
        addTooltips();
}

bool DPEditToolbar::createWindow()
{
    if (m_window != nullptr && IsWindow(m_window))
        return true;
    if (!registerToolbarClass(&DPEditToolbar::procedure)) {
        DebugPrint(L"DPEditToolbar: the window class cannot be registered\n");
        return false;
    }
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    m_window = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOPMOST, kClassName, kTitle, WS_POPUP, 0, 0, m_width,
                               kWindowHeight, m_owner, nullptr, instance, nullptr);
    if (m_window == nullptr)
        return false;
    m_tooltips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_window, nullptr, instance,
                                 nullptr);
    if (m_tooltips != nullptr) {
        SetWindowPos(m_tooltips, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        addTooltips();
    }
    return true;
}

void DPEditToolbar::addTooltips()
{
    for (int number = 1; number <= kButtons; ++number) {
        TOOLINFOW tool{};
        tool.cbSize = sizeof(tool);
        tool.uFlags = TTF_SUBCLASS;
        tool.hwnd = m_window;
        tool.uId = static_cast<UINT_PTR>(number - 1);
        SendMessageW(m_tooltips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        RECT rect{};
        if (button(number, rect))
            tool.rect = rect; // a missing button keeps an empty rectangle
        std::wstring text = tooltipText(number);
        tool.lpszText = text.data();
        tool.hinst = GetModuleHandleW(nullptr);
        SendMessageW(m_tooltips, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    SendMessageW(m_tooltips, TTM_ACTIVATE, TRUE, 0);
}

void DPEditToolbar::show(int state)
{
    m_showState = state;
    if (state == SW_SHOW) {
        reposition();
        redraw();
    }
    if (m_window != nullptr)
        ShowWindow(m_window, state == SW_SHOW ? SW_SHOWNOACTIVATE : state);
}

void DPEditToolbar::moveToScreen(int screen)
{
    if (screen == m_screen)
        return;
    dropImages();
    m_screen = screen;
    if (m_showState == SW_SHOW) {
        reposition();
        redraw();
    }
}

void DPEditToolbar::reposition()
{
    const HWND grid = GridOverlays::process().gridWindowOf(m_screen);
    RECT rect{};
    m_owner = grid != nullptr && GetWindowRect(grid, &rect) ? grid : nullptr;
    m_x = rect.right - m_width - kRightMargin;
    m_y = rect.top + kTopMargin;
    if (m_window != nullptr)
        SetWindowPos(m_window, HWND_TOPMOST, m_x, m_y, m_width, m_height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
}

void DPEditToolbar::dropImages()
{
    for (auto& entry : m_images)
        if (entry.second != nullptr)
            DllExports::GdipDisposeImage(entry.second);
    m_images.clear();
}

GpBitmap* DPEditToolbar::image(const std::wstring& fileName)
{
    const auto found = m_images.find(fileName);
    if (found != m_images.end())
        return found->second;
    GpBitmap* bitmap = nullptr;
    if (DllExports::GdipCreateBitmapFromFile(ImagePath(fileName.c_str()).c_str(), &bitmap) != Ok)
        bitmap = nullptr; // a missing file draws nothing; it is not asked for again
    m_images[fileName] = bitmap;
    return bitmap;
}

DPButtonState DPEditToolbar::stateOf(int button, unsigned flags) const
{
    if ((button == 1 || button == 5) && (flags & kNoLineEditingFlag))
        return DPButtonState::Disabled;
    if (button != m_hot)
        return DPButtonState::Off;
    return m_pressed ? DPButtonState::Down : DPButtonState::Over;
}

std::wstring DPEditToolbar::backgroundFor(IDPCustimization* brand) const
{
    std::wstring name;
    if (brand != nullptr && brand->getToolbarImageName(kDpi, name))
        return name;
    return backgroundImage(kDpi);
}

std::wstring DPEditToolbar::buttonImageFor(IDPCustimization* brand, int button, DPButtonState state) const
{
    std::wstring names[4];
    if (brand == nullptr || !brand->getToolbarImages(kDpi, button, names[0], names[1], names[2], names[3]))
        return buttonImage(button, state, kDpi);
    switch (state) {
    case DPButtonState::Over:
        return names[1];
    case DPButtonState::Down:
        return names[2];
    case DPButtonState::Disabled:
        return names[3];
    default:
        return names[0];
    }
}

GpBitmap* DPEditToolbar::compose()
{
    IDPCustimization* brand = customisation();
    GpBitmap* background = image(backgroundFor(brand));
    if (background == nullptr)
        return nullptr;
    // The toolbar's own size: a brand toolbar larger than the background keeps its buttons
    // whole, and the cached background stays clean for the next state.
    GpBitmap* canvas = nullptr;
    if (DllExports::GdipCreateBitmapFromScan0(m_width, m_height, 0, PixelFormat32bppARGB, nullptr, &canvas) != Ok)
        return nullptr;
    GpGraphics* graphics = nullptr;
    if (DllExports::GdipGetImageGraphicsContext(canvas, &graphics) != Ok) {
        DllExports::GdipDisposeImage(canvas);
        return nullptr;
    }
    DllExports::GdipDrawImageRectI(graphics, background, 0, 0, m_width, m_height);
    const unsigned flags = screenFlags();
    for (int number = 1; number <= kButtons; ++number) {
        RECT rect{};
        if (!button(number, rect) || (brand != nullptr && !brand->isToolbarButtonShown(number)))
            continue;
        if (GpBitmap* picture = image(buttonImageFor(brand, number, stateOf(number, flags))))
            DllExports::GdipDrawImageI(graphics, picture, rect.left, rect.top);
    }
    DllExports::GdipDeleteGraphics(graphics);
    return canvas;
}

void DPEditToolbar::redraw()
{
    if (m_window == nullptr)
        return;
    const LONG style = GetWindowLongW(m_window, GWL_EXSTYLE);
    if ((style & WS_EX_LAYERED) == 0)
        SetWindowLongW(m_window, GWL_EXSTYLE, style | WS_EX_LAYERED);
    GpBitmap* composed = compose();
    if (composed == nullptr)
        return;
    RECT frame{};
    GetWindowRect(m_window, &frame);
    if (!ShowLayeredPicture(m_window, composed, POINT{frame.left, frame.top}, SIZE{m_width, m_height}, 255))
        DebugPrint(L"DPEditToolbar: the toolbar's picture could not be updated\n");
    DllExports::GdipDisposeImage(composed);
}

void DPEditToolbar::clearHotButton()
{
    if (m_hot == 0)
        return;
    m_hot = 0;
    redraw();
}

void DPEditToolbar::setHot(int button, bool pressed)
{
    const bool changed = button != m_hot || pressed != m_pressed;
    m_hot = button;
    m_pressed = pressed;
    if (changed)
        redraw();
}

LRESULT CALLBACK DPEditToolbar::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DPEditToolbar* toolbar = current();
    if (toolbar == nullptr || toolbar->m_window != window)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_MOUSEMOVE:
        toolbar->setHot(toolbar->hitButton(pointOf(lParam)), toolbar->m_pressed);
        SetCursor(LoadCursorW(nullptr, IDC_ARROW));
        return 0;
    case WM_LBUTTONDOWN:
        toolbar->setHot(toolbar->hitButton(pointOf(lParam)), true);
        return 0;
    case WM_LBUTTONUP: {
        const int button = toolbar->hitButton(pointOf(lParam));
        const WPARAM command = commandOf(button, toolbar->screenFlags());
        if (command != 0 && toolbar->m_owner != nullptr)
            PostMessageW(toolbar->m_owner, WM_COMMAND, command, 0);
        toolbar->setHot(button, false);
        return 0;
    }
    case WM_PAINT:
        // Layered: the picture is given with UpdateLayeredWindow; painting only validates.
        return DefWindowProcW(window, message, wParam, lParam);
    case kHideMessage:
        toolbar->show(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace VMK
