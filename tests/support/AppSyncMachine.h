#pragma once
// The application-sync machine (AppSyncMachineDescription.h) booted for a test, with the files
// a description cannot hold.
#include "support/AppSyncMachineDescription.h"
#include "support/MachineTest.h"

#include <sim/Desktop.h>

#include <windows.h>

#include <cstdint>
#include <string>

namespace test {

// The application store's list, "AppsyncConfig.xml" in the user's local application data.
std::wstring appSyncListFile();

class AppSyncMachineTest : public MachineTest {
protected:
    // An empty description is the machine above.
    explicit AppSyncMachineTest(double clockSpeed = 1.0, std::string description = {});

    sim::Desktop& desktop() { return machine().component<sim::Desktop>(); }
    // The first window of that class (and title, when given), top of the z-order first.
    HWND window(const std::wstring& className, const std::wstring& title = {});
    // Makes the window the foreground window, as a click on it does.
    void bringToFront(HWND window);
    // The calculator's CoreWindow appears in the frame at `rect`, as when the application has
    // finished starting inside it; no foreground change comes with it.
    void showCalculatorIn(HWND frame, const sim::Rect& rect);
    // A new visible top-level window of the running program with that image.
    HWND addWindow(const std::wstring& image, const std::wstring& className, const std::wstring& title,
                   const sim::Rect& rect);
};

} // namespace test
