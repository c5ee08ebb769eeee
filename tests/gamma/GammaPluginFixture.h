#pragma once
// What the gamma plug-in's tests share: the program's product with the gamma plug-in over a
// displays plug-in that answers from a fixed table (three monitors on the default machine's
// two outputs), a shell-menu plug-in that counts its rebuilds, and a record of the gamma
// plug-in's events.
#include "support/HoldJob.h"
#include "support/MachineTest.h"

#include <GDI_Plugin.h>
#include <IDataEvent.h>
#include <Product.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace test {

// 0x10001 and its clone 0x20001 show \\.\DISPLAY1, 0x10002 shows \\.\DISPLAY2.
constexpr int kFirstOutput = 0x10001;
constexpr int kCloneOfFirst = 0x20001;
constexpr int kSecondOutput = 0x10002;

// The gamma plug-in, counting its applies; the next apply can be held before it shows anything.
class CountingGammaPlugin : public VMK::GDI_Plugin {
public:
    using GDI_Plugin::GDI_Plugin;
    bool apply(unsigned long displayKey, VMK::_GDI_Setting setting, bool save) override;
    // Holds the worker in the next apply until the hold is released: a change made meanwhile
    // overtakes the setting being applied.
    std::shared_ptr<HoldJob> holdNextApply();
    // The next apply calls `preempted` on the worker each time it lets go of the last lock it
    // holds, as a host that switches threads right there would: another thread can act in the
    // gaps between the apply's steps.
    void preemptNextApply(std::function<void()> preempted);

    std::atomic<int> applies{0};
    std::atomic<int> savingApplies{0};

private:
    std::mutex holdMutex_;
    std::shared_ptr<HoldJob> nextApplyHold_;
    std::function<void()> nextApplyPreempted_;
};

// A "vcp<code>" event, or a "ramp_refused" one with the value asked for as its current value.
struct GammaEvent {
    std::wstring key;
    int display;
    int code;
    int type;
    int maximum;
    int current;
};

class GammaEvents : public VMK::IDataEvent {
public:
    void onDataEvent(int id, VMK::DataEventArgs* args) override;
    void onDataEvent2(int, VMK::DataEventArgs*) override {}
    std::vector<GammaEvent> take();

private:
    std::mutex mutex_;
    std::vector<GammaEvent> events_;
};

class GammaPluginTest : public MachineTest {
protected:
    explicit GammaPluginTest(std::string description = {}) : MachineTest(kFast, std::move(description)) {}
    ~GammaPluginTest() override;

    // Starts the product and waits until the gamma plug-in runs and its start job ended; a
    // `preferences` stand-in is made after the gamma plug-in and before the context menu.
    void startProduct(VMK::PluginFactoryMaker preferences = {});
    void stopProduct();
    CountingGammaPlugin& gamma() { return *gamma_; }
    VMK::Product& product() { return *product_; }
    // Waits until every job posted to the worker so far has run.
    void drainWorker();
    // The gamma ramp the simulated output shows.
    std::array<std::uint16_t, 768> shownRamp(const wchar_t* gdiName);
    // The settings file of the monitor on the first output, as bytes (empty when absent).
    std::vector<std::uint8_t> firstSettingsFile();
    int menuRebuilds() const;

    GammaEvents events;

private:
    std::unique_ptr<VMK::Product> product_;
    CountingGammaPlugin* gamma_ = nullptr;
};

} // namespace test
