#pragma once
// What the pivot tests share: a desk of two DDC/CI monitors that report VCP 0xAA, the
// program's product with the pivot plug-in under test (the brand's, or the base class), polls
// run one at a time on the plug-in's thread, and records of what it announced.
#include "displays/StandInHiddenWindow.h"
#include "support/MachineTest.h"

#include <DisplaysManager.h>
#include <IDataEvent.h>
#include <ISystemEvent.h>
#include <PivotPlugin.h>
#include <Product.h>
#include <ProductBuilders.h>

#include <IDdc.h>

#include <atomic>
#include <list>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace test {

// "brand" (DisplayPort): an EDID named "TAVO QXM27", VCP 0xAA at 241 (0 degrees, brand code).
// "plain" (HDMI): a Dell, VCP 0xAA at 1 (MCCS 0 degrees).
std::string pivotDeskDescription();
constexpr int kBrand = 0x10001;
constexpr int kPlain = 0x10002;

// System event 24 and the pivot plug-in's data events, with the machine time.
class PivotEvents : public VMK::ISystemEvent, public VMK::IDataEvent {
public:
    struct Rotation {
        LPARAM angle;
        uint64_t timeMs;
    };
    void onSystemEvent(int id, VMK::SystemEventArgs* args) override;
    void onDataEvent(int id, VMK::DataEventArgs* args) override;
    void onDataEvent2(int, VMK::DataEventArgs*) override {}
    std::vector<Rotation> rotations() const;
    int autoPivotChanges() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Rotation> rotations_;
    int autoPivotChanges_ = 0;
};

// The displays plug-in with a topology that refuses every rotation and counts the requests.
class RefusingDisplays : public VMK::DisplaysManager {
public:
    using DisplaysManager::DisplaysManager;
    LONG setRotation(DWORD, int) override
    {
        ++rotationRequests;
        return ERROR_GEN_FAILURE;
    }
    static std::atomic<int> rotationRequests;
};

enum class PivotKind { Brand, Base };

// The builders with the DDC/CI plug-in's base class, which hands each monitor's answer to VCP
// 0xAA on as it is (the brand's plug-in reports the MCCS answers 1 to 4 in the brand's codes).
VMK::ProductBuilders withBaseDdc(VMK::ProductBuilders builders = VMK::productBuilders());

class PivotTest : public MachineTest {
protected:
    explicit PivotTest(std::string description = pivotDeskDescription()) : MachineTest(kFast, std::move(description)) {}
    ~PivotTest() override;

    // Starts the product and waits until the pivot plug-in runs.
    void startProduct(PivotKind kind, VMK::ProductBuilders builders = VMK::productBuilders());
    // The same with a hidden main window on a thread of its own, as the program has: the
    // product's timers (the poll's among them) run there.
    void startProductWithTimers(PivotKind kind);
    VMK::PivotPlugin& pivot() { return *pivot_; }
    VMK::IDdc& ddc();
    bool activeDisplays(std::list<VMK::DisplayInfo>& records);
    // What a display change brings about: the displays and DDC/CI plug-ins enumerate anew.
    void reEnumerate();
    // Runs one poll on the plug-in's thread and waits for it.
    void poll();
    // What the monitor's user does: turns it, and the monitor reports `code` in VCP 0xAA.
    void turn(const std::string& monitor, int code);
    // The simulated source's rotation of the monitor, in degrees, and its desktop size.
    int windowsAngle(const std::string& monitor);
    std::pair<int, int> desktopSize(const std::string& monitor);
    // VCP 0xAA reads the monitor answered since the last clear.
    int orientationReads(const std::string& monitor);
    // The machine times of those reads.
    std::vector<uint64_t> orientationReadTimes(const std::string& monitor);
    void clearBusLog(const std::string& monitor);

    PivotEvents events;

private:
    void start(VMK::IApp* app, PivotKind kind, VMK::ProductBuilders builders);

    std::unique_ptr<StandInHiddenWindow> hidden_;
    std::unique_ptr<StandInApp> app_;
    std::unique_ptr<VMK::Product> product_;
    VMK::PivotPlugin* pivot_ = nullptr;
};

} // namespace test
