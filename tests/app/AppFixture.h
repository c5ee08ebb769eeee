#pragma once
// Shared set-up of the application tests: the program's start on a thread of its own (its main
// thread) with the product as the program builds it, but without plug-ins; a start that ends
// early on the test's thread; and a subscriber that records system events.
#include "FakeNeighbours.h"
#include "support/RunningInstance.h"
#include "support/MachineTest.h"
#include "support/WaitUntil.h"

#include <App.h>
#include <ProductBuilders.h>
#include <ISystemEvent.h>
#include <VMKJobBase.h>

#include <windows.h>

#include <sim/Desktop.h>
#include <sim/NotificationArea.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test {

// Runs a function as a job on the thread it is posted to.
class CallJob : public VMK::VMKJobBase {
public:
    explicit CallJob(std::function<void()> call) : VMKJobBase(0), call_(std::move(call)) {}
    VMK::WorkResult run(VMK::WorkOperation*) override
    {
        call_();
        return VMK::WorkResult();
    }

private:
    std::function<void()> call_;
};

class SystemEventRecorder : public VMK::ISystemEvent {
public:
    // Subscribes to every system event number from 1 to 24.
    void subscribeAll(VMK::IProduct* product);
    void onSystemEvent(int id, VMK::SystemEventArgs* args) override;
    std::vector<int> ids() const;
    void clear();
    // Waits until `id` was recorded (as test::waitUntil counts time).
    bool waitFor(int id, DWORD timeoutMs = 10000) const;

private:
    mutable std::mutex mutex_;
    std::vector<int> ids_;
};

class AppTest : public MachineTest {
public:
    sim::Desktop& desktop() { return machine().component<sim::Desktop>(); }

protected:
    explicit AppTest(double clockSpeed = kFast, std::string description = {});

    sim::NotificationArea& tray() { return machine().component<sim::NotificationArea>(); }
    // Waits until the tray has shown `count` balloons (as test::waitUntil counts time).
    bool balloonsShown(size_t count)
    {
        return waitUntil([&] { return tray().balloons().size() >= count; });
    }
    // A start on the test's thread, which must end early; its exit code.
    int runStart(const std::wstring& commandLine);
    // The user's "HWND", when it exists.
    std::optional<DWORD> storedWindow();
    bool hasTrayIcon(HWND window);
    // Right-clicks the window's tray icon and answers the menu shown, one line per entry: "-"
    // for a separator, "text=command" with "*" when checked, popups with their entries indented.
    std::vector<std::wstring> trayMenu(HWND window);
    // A visible (or hidden) top-level window of another program, started for it.
    uint32_t otherProgramWindow(bool visible = true);
    // Sleeps in machine time while the condition is false; true once it holds.
    static bool waitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 10000)
    {
        return test::waitUntil(condition, timeoutMs);
    }
};

} // namespace test
