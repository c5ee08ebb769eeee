#pragma once
// The program itself, started as the program starts (the application object and the
// application class) on a thread of its own, its main thread, and ended as the user ends it.
#include <App.h>
#include <IBrandDisplays.h>
#include <ProductBuilders.h>

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>

namespace test {

// The program's run on its own thread.
class RunningInstance {
public:
    // Without builders the product has no plug-ins.
    RunningInstance(std::wstring commandLine, VMK::IBrandDisplays* displays = nullptr,
                    VMK::ProductBuilders builders = {});
    // Ends the instance when it still runs (see end), then waits for it. An instance that does
    // not end fails the test and ends the test's process: its thread cannot be left behind.
    ~RunningInstance();

    // Waits until the hidden window, "HWND" and the tray icon exist; false when the instance
    // ended first or it did not get there in time (as test::waitUntil counts time).
    bool waitUntilRunning(DWORD timeoutMs = 20000);
    // Waits for the run to end; its exit code, or nothing when it does not end in time (as
    // test::waitUntil counts time).
    std::optional<int> waitForExit(DWORD timeoutMs = 20000);
    bool ended() const { return exitCode_.load() != kRunning; }

    VMK::App* app() const { return app_.load(); }
    HWND window() const { return window_.load(); }

private:
    static constexpr int kRunning = -12345;

    // Asks a run that still goes on to exit (WM_COMMAND 3247), once its window exists: a slow
    // start may create it only now. A run without a window is asked to leave its message loop.
    // True once the run ended.
    bool end();

    std::wstring commandLine_;
    std::atomic<DWORD> threadId_{0};
    std::atomic<VMK::App*> app_{nullptr};
    std::atomic<HWND> window_{nullptr};
    std::atomic<int> exitCode_{kRunning};
    std::thread thread_;
};

// The handle as the simulated machine numbers windows.
uint32_t handleValue(HWND window);

} // namespace test
