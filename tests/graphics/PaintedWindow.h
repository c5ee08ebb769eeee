#pragma once
// A window of the test's thread whose WM_PAINT and WM_ERASEBKGND run what the test gives, and
// what the machine keeps of its pixels.
#include <sim/WindowSurfaces.h>

#include <windows.h>

#include <functional>
#include <optional>
#include <vector>

namespace test {

class PaintedWindow {
public:
    // A visible pop-up at (x, y) of this size with the class background brush given.
    PaintedWindow(RECT place, HBRUSH background = nullptr, DWORD exStyle = 0, bool visible = true);
    ~PaintedWindow();
    PaintedWindow(const PaintedWindow&) = delete;
    PaintedWindow& operator=(const PaintedWindow&) = delete;

    HWND handle() const { return window_; }
    // Draws between BeginPaint and EndPaint; without it the system's handling runs.
    std::function<void(HDC dc, const PAINTSTRUCT& paint)> onPaint;
    // Every message the procedure got, in order.
    std::vector<UINT> messages;
    // The PAINTSTRUCT of each paint.
    std::vector<PAINTSTRUCT> paints;

    // Runs the thread's queue until nothing is left, as a message loop would.
    static void pump();
    std::optional<sim::WindowSurface> surface() const;
    uint32_t pixel(int x, int y) const;

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    HWND window_ = nullptr;
};

} // namespace test
