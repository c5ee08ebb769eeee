/*
 * Wraps a pop-up window whose procedure is swapped, once the window exists, for a static procedure
 * that finds its PaintedWindow through GWLP_USERDATA. That procedure logs every message and
 * answers WM_PAINT with BeginPaint and EndPaint, running onPaint between them when one is set.
 * Window classes are registered one per background brush. pump drains the thread's queue. surface
 * and pixel read what the machine's WindowSurfaces component keeps under the window's handle.
 */
#include "PaintedWindow.h"

#include <sim/Machine.h>

#include <string>

namespace test {
namespace {

// One class per background brush: the class holds the brush.
std::wstring classFor(HBRUSH background)
{
    // The name carries the brush's handle value, so windows with different brushes get different
    // classes. RegisterClassExW's result is not checked, so a later window with the same brush
    // reuses the class registered first.
    const std::wstring name = L"PaintedWindow" + std::to_wstring(reinterpret_cast<uintptr_t>(background));
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hbrBackground = background;
    windowClass.lpszClassName = name.c_str();
    RegisterClassExW(&windowClass);
    return name;
}

} // namespace

PaintedWindow::PaintedWindow(RECT place, HBRUSH background, DWORD exStyle, bool visible)
{
    const std::wstring className = classFor(background);
    window_ = CreateWindowExW(exStyle, className.c_str(), L"", WS_POPUP, place.left, place.top,
                              place.right - place.left, place.bottom - place.top, nullptr, nullptr, nullptr, nullptr);
    // The object pointer is stored before the procedure is swapped. Messages sent during
    // CreateWindowExW went to the class's DefWindowProcW, so the new procedure never runs without
    // a pointer to find.
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&PaintedWindow::procedure));
    // SW_SHOWNOACTIVATE shows the window without taking activation. Showing it is what makes the
    // first WM_PAINT due.
    if (visible)
        ShowWindow(window_, SW_SHOWNOACTIVATE);
}

PaintedWindow::~PaintedWindow()
{
    DestroyWindow(window_);
}

LRESULT CALLBACK PaintedWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<PaintedWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // Without a stored pointer, the message goes to DefWindowProcW unrecorded.
    if (!self)
        return DefWindowProcW(window, message, wParam, lParam);
    self->messages.push_back(message);
    if (message == WM_PAINT && self->onPaint) {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        self->paints.push_back(paint);
        self->onPaint(dc, paint);
        EndPaint(window, &paint);
        return 0;
    }
    // Even without onPaint, BeginPaint and EndPaint validate the update region. Without them
    // WM_PAINT would keep coming, as AWindowThatDoesNotValidateGetsPaintAgain shows.
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        self->paints.push_back(paint);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The null window filter takes messages for every window of the thread, not only this one.
void PaintedWindow::pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

std::optional<sim::WindowSurface> PaintedWindow::surface() const
{
    // The handle is narrowed to 32 bits, the same key GraphicsTest::handleOf uses.
    return sim::Machine::current().component<sim::WindowSurfaces>().surface(
        static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window_)));
}

uint32_t PaintedWindow::pixel(int x, int y) const
{
    const auto found = surface();
    // Gives 0 when the machine keeps no surface, the same value as an untouched clear pixel.
    return found ? found->pixel(x, y) : 0;
}

} // namespace test
