#pragma once
// What the DDC/CI plug-in tests share: a desk with two DDC/CI monitors of different ranges and
// one without DDC/CI, the program's own product (its builders, so plug-in 2 is the brand's
// DDC/CI plug-in, unless a test builds the base plug-in) with recorders on its bus from the
// first event on, a job that holds the DDC thread, and the monitors' bus logs read as DDC/CI
// requests.
#include "displays/StandInHiddenWindow.h"
#include "support/CallJob.h"
#include "support/HoldJob.h"
#include "support/MachineTest.h"
#include "support/WaitUntil.h"

#include <DdcPlugin.h>
#include <IDataEvent.h>
#include <IPluginEvent.h>
#include <Product.h>
#include <ProductBuilders.h>
#include <VcpEventArgs.h>

#include <sim/ddcci/DdcCiResponder.h>

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test {

// "left" (DisplayPort): MCCS 2.1, brightness 0..100 at 75, contrast 0..100 at 50.
// "right" (HDMI): MCCS 2.2, brightness 0..50 at 20.
// "mute" (HDMI): no DDC/CI.
std::string ddcPluginDeskDescription();
constexpr int kLeft = 0x10001;
constexpr int kRight = 0x10002;
constexpr int kMute = 0x10003;

// The program's builders with the base DDC/CI plug-in for id 2, for tests of what the base
// class does itself (the brand's plug-in reads other values and never some on demand).
VMK::ProductBuilders baseDdcBuilders();

// A VCP data event as it arrived, with the machine time.
struct VcpEvent {
    std::wstring key;
    int display;
    int code;
    int type;
    int maximum;
    int current;
    uint64_t timeMs;
};

class VcpEventLog : public VMK::IDataEvent {
public:
    void onDataEvent(int id, VMK::DataEventArgs* args) override;
    void onDataEvent2(int, VMK::DataEventArgs*) override {}
    std::vector<VcpEvent> events() const;
    // The events with this key.
    std::vector<VcpEvent> events(const std::wstring& key) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<VcpEvent> events_;
};

// Every "DdcSupportChanged" of plug-in 2, as (display, supported).
class SupportEventLog : public VMK::IDataEvent {
public:
    void onDataEvent(int id, VMK::DataEventArgs* args) override;
    void onDataEvent2(int, VMK::DataEventArgs*) override {}
    std::vector<std::pair<int, bool>> events() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<int, bool>> events_;
};

// The states plug-in 2 announced, in order.
class PluginStateLog : public VMK::IPluginEvent {
public:
    void onPluginEvent(int pluginId, int state) override;
    std::vector<int> states() const;
    // The machine time of the first announcement of the state; nullopt before it came.
    std::optional<uint64_t> firstAtMs(int state) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<int> states_;
    std::vector<uint64_t> timesMs_; // the machine time of each state's announcement
};

// The program's product; `onBus` runs as soon as its event bus exists. `app` may be null: the
// product then has no hidden window and runs no timers.
class ObservedProduct : public VMK::Product {
public:
    ObservedProduct(VMK::IApp* app, std::function<void(VMK::IProduct&)> onBus, VMK::ProductBuilders builders);
    void initialize() override;

private:
    std::function<void(VMK::IProduct&)> onBus_;
};

// A DDC/CI request the host wrote, as the monitor's bus saw it.
struct Request {
    uint64_t timeMs;
    uint8_t opcode;            // 0x01 Get VCP, 0x03 Set VCP, 0xF3 capabilities
    std::vector<uint8_t> data; // after the opcode
};

class DdcPluginTest : public MachineTest {
protected:
    explicit DdcPluginTest(std::string description = ddcPluginDeskDescription(), double speed = kFast,
                           VMK::ProductBuilders builders = VMK::productBuilders());
    ~DdcPluginTest() override;

    // Starts the product and waits until the DDC/CI plug-in has enumerated.
    void startProduct();
    // Starts the product and returns while the DDC/CI plug-in may still enumerate.
    void startProductWithoutWaiting();
    // The same with a hidden main window on a thread of its own, as the program has: the
    // product's timers run there.
    void startProductWithTimers();
    VMK::DdcPlugin& plugin() { return *plugin_; }
    VMK::IDdc& ddc() { return *plugin_; }
    VMK::IMccs& mccs() { return *plugin_; }
    ObservedProduct& product() { return *product_; }

    static bool waitUntil(const std::function<bool()>& condition) { return test::waitUntil(condition); }

    // Runs `call` on the DDC thread and waits for it.
    void onDdcThread(std::function<void()> call);
    // Holds the DDC thread until the returned job is released.
    std::shared_ptr<HoldJob> holdDdcThread();
    // Waits until every job posted on the DDC thread so far has run.
    void drainDdcThread();
    // A value read from the monitor into the cache (reads it when needed).
    void readIntoCache(int display, int code);

    sim::DdcCiResponder& monitor(const std::string& id);
    std::vector<Request> requests(const std::string& id);
    // Set VCP requests of one code, as (code, value) pairs.
    std::vector<std::pair<int, int>> setVcpOf(const std::string& id, int code);
    std::vector<Request> getVcpOf(const std::string& id, int code);
    void clearBusLog(const std::string& id);
    // Disconnects a monitor's DDC/CI: its transactions fail from now on.
    void silence(const std::string& id);
    // Connects a silenced monitor's DDC/CI again.
    void reconnect(const std::string& id);

    // The plug-in's answer for a display; nullopt while none was decided.
    std::optional<bool> ddcSupport(int display);

    VcpEventLog vcpEvents;
    SupportEventLog supportEvents;
    PluginStateLog pluginStates;

private:
    void start(VMK::IApp* app, bool wait = true);

    VMK::ProductBuilders builders_;
    std::unique_ptr<StandInHiddenWindow> hidden_;
    std::unique_ptr<StandInApp> app_;
    std::unique_ptr<ObservedProduct> product_;
    VMK::DdcPlugin* plugin_ = nullptr;
};

} // namespace test
