#pragma once
// Shared set-up of the product tests: a plain window owned by a thread that pumps its messages
// (standing in for the hidden main window), an application object that hands the product that
// window, a thread-safe record of what fake plug-ins did, and fake plug-ins that start the way
// the real ones do (at once, by a direct call, on the product's worker, on their own thread).
#include "support/MachineTest.h"
#include "support/WaitUntil.h"

#include <Product.h>

#include <IApp.h>
#include <PlugInBase.h>
#include <VMKThread.h>

#include <windows.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace test {

// What happened, in order: "init 3", "running 2", "shutdown 5", "delete 5", "event 10: 2->1" ...
class Record {
public:
    void add(const std::string& line);
    std::vector<std::string> lines() const;
    // The lines that start with `prefix`.
    std::vector<std::string> lines(const std::string& prefix) const;
    // How often `line` was added.
    size_t count(const std::string& line) const;
    // The position of `line`, or -1.
    int indexOf(const std::string& line) const;
    // The thread on which `line` was added, 0 when it was not.
    DWORD threadOf(const std::string& line) const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
    std::vector<DWORD> threads_;
};

// A window on a thread of its own that pumps messages until the object goes. WM_TIMER reaches
// the product under test as system event 16, as the hidden window passes it on.
class PumpingWindow {
public:
    PumpingWindow();
    ~PumpingWindow();
    PumpingWindow(const PumpingWindow&) = delete;
    PumpingWindow& operator=(const PumpingWindow&) = delete;

    HWND window() const { return window_; }
    DWORD threadId() const { return threadId_; }
    // The product that receives the window's WM_TIMER.
    static void setProduct(VMK::IProduct* product);

private:
    static DWORD WINAPI threadMain(void* self);
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HANDLE ready_ = nullptr;
    HANDLE thread_ = nullptr;
    DWORD threadId_ = 0;
    HWND window_ = nullptr;
};

// The application: value 1 is the window it was given.
class FakeApp : public VMK::IApp {
public:
    explicit FakeApp(HWND window) : window_(window) {}

    void destroyProduct() override {}
    bool getValue(int which, INT_PTR* value) override;
    bool showBalloon(const wchar_t*, const wchar_t*, UINT) override { return false; }
    void createProduct() override {}

private:
    HWND window_;
};

// How a fake plug-in reaches state 1.
enum class StartBy {
    AtOnce,     // state 1 inside init(), tracking nothing
    Direct,     // once its dependencies run, by a direct call
    Worker,     // once its dependencies run, by a job on the product's worker
    OwnThread,  // once its dependencies run, by a job on a job thread of its own
    StaysAtZero, // enters state 0 and stays there
    Never,      // tracks its dependencies but never changes its own state
};

struct FakePluginPlan {
    int id;
    std::vector<int> dependencies;
    StartBy startBy;
    // Runs on the starting thread just before the plug-in enters state 1.
    std::function<void()> beforeRunning = {};
};

class FakePlugin : public VMK::PlugInBase {
public:
    FakePlugin(VMK::IProduct* product, FakePluginPlan plan, Record& record);
    ~FakePlugin() override;

    void init() override;
    void onPluginEvent(int pluginId, int state) override;
    void onDataEvent(int id, VMK::DataEventArgs* args) override;
    void onDataEvent2(int id, VMK::DataEventArgs* args) override;
    void onSystemEvent(int id, VMK::SystemEventArgs* args) override;
    void shutdown() override;

    // Runs inside shutdown(), while the product is stopping.
    std::function<void(FakePlugin&)> onShutdown;
    // Subscribes data events of `publisher` and system event `systemEvent`.
    void subscribeEvents(int publisher, int systemEvent);
    VMK::IProduct* owner() const { return product(); }
    // The work a started plug-in does; records "running <id>" and enters state 1.
    void run();
    // A job's visit to the plug-in; records "touched <id>".
    void touch();

private:
    void startWhenReady();

    FakePluginPlan plan_;
    Record& record_;
    VMK::VMKThread* thread_ = nullptr; // its own job thread (StartBy::OwnThread)
};

// Builders of fake plug-ins under their ids.
VMK::ProductBuilders fakeBuilders(const std::vector<FakePluginPlan>& plans, Record& record);

// The plug-ins of this system as fakes: ids, dependencies and the way each reaches state 1.
std::vector<FakePluginPlan> systemPlugins();

void CALLBACK ignoreWinEvent(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD);

// A product over a pumping window, on the sped-up clock.
class ProductTest : public MachineTest {
protected:
    ProductTest() : MachineTest(kFast), app(pumping.window()) {}
    ~ProductTest() override { PumpingWindow::setProduct(nullptr); }

    // A product with these fake plug-ins (none: the empty product), not started.
    VMK::Product& makeProduct(const std::vector<FakePluginPlan>& plans = {},
                              WINEVENTPROC callback = &ignoreWinEvent);

    PumpingWindow pumping;
    FakeApp app;
    Record record;
    std::unique_ptr<VMK::Product> product;
};

// The cookie jobs the product posts on its worker; counted by the fakes of the user interface.
int cookieLoads();
int cookieSaves();

} // namespace test
