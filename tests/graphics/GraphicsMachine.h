#pragma once
// A machine with one 1280 x 1024 screen for the graphics tests, a GDI+ session while a test
// runs, and a layered pop-up window of the test's thread.
#include "support/MachineTest.h"

#include <sim/Disk.h>
#include <sim/LayeredWindows.h>

#include <windows.h>
#include <gdiplus.h>

#include <string>
#include <vector>

namespace test {

class GraphicsTest : public MachineTest {
protected:
    GraphicsTest()
        : MachineTest(1.0, R"(<machine name="graphics"><displays>
  <adapter name="Test Adapter" sources="1">
    <monitor id="screen" output="hdmi" mode="1280x1024@60"><modes>1280x1024@60</modes></monitor>
  </adapter>
</displays></machine>)")
    {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&gdiplus, &input, nullptr);
    }
    ~GraphicsTest() override
    {
        for (HWND window : windows)
            DestroyWindow(window);
        Gdiplus::GdiplusShutdown(gdiplus);
    }

    // A pop-up window of the calling thread with these extended styles.
    HWND popup(DWORD exStyle)
    {
        static const ATOM atom = [] {
            WNDCLASSW windowClass{};
            windowClass.lpfnWndProc = DefWindowProcW;
            windowClass.lpszClassName = L"GraphicsTestPopup";
            return RegisterClassW(&windowClass);
        }();
        (void)atom;
        const HWND window = CreateWindowExW(exStyle, L"GraphicsTestPopup", L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                            nullptr, nullptr, nullptr);
        windows.push_back(window);
        return window;
    }
    bool writeFile(const std::wstring& path, const std::vector<uint8_t>& bytes)
    {
        return machine().component<sim::Disk>().writeFile(path, bytes);
    }
    sim::LayeredWindows& layered() { return machine().component<sim::LayeredWindows>(); }
    static uint32_t handleOf(HWND window) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)); }

    ULONG_PTR gdiplus = 0;
    std::vector<HWND> windows;
};

} // namespace test
