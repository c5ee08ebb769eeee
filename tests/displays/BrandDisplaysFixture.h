#pragma once
// The brand's displays plug-in alone in a product, started on a stand-in of the hidden main
// window (which passes display changes, hotkeys and timers on, as the program's does), with
// a record of the plug-in's data events and their machine times.
#include "StandInHiddenWindow.h"

#include "support/MachineTest.h"

#include <DataEventArgs.h>
#include <DisplaysManager_Tavo.h>
#include <DisplaysOnlyProduct.h>
#include <IDataEvent.h>

#include <sim/Displays.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace test {

// A machine whose one adapter drives three monitors side by side, ids 0x10001 to 0x10003:
// "other" (a Dell), "qxm" (the brand's PnP code QDV, named "TAVO QXM27") and "kwz" (the brand's
// bare code KWZ, named "KWZ M27"). `system` goes into the <system> section.
std::string brandDeskDescription(const std::string& system = {});
constexpr DWORD kOther = 0x10001;
constexpr DWORD kQxm = 0x10002;
constexpr DWORD kKwz = 0x10003;

// A copy of a description with its <system> section replaced by one running Windows 7 SP1.
std::string onWindows7(std::string description);

struct TimedEvent {
    std::wstring key;
    uint64_t atMs;
};

class TimedEventLog : public VMK::IDataEvent {
public:
    void onDataEvent(int, VMK::DataEventArgs* args) override;
    void onDataEvent2(int, VMK::DataEventArgs*) override {}
    // The events with this key, oldest first.
    std::vector<TimedEvent> withKey(const std::wstring& key) const;

private:
    mutable std::mutex mutex_;
    std::vector<TimedEvent> events_;
};

class BrandDisplaysPluginTest : public MachineTest {
protected:
    BrandDisplaysPluginTest(double clockSpeed, std::string description);
    ~BrandDisplaysPluginTest() override;

    // Starts the product on the hidden window's thread, as the program's main thread does.
    void start();
    VMK::DisplaysManager_Tavo& plugin() { return *plugin_; }
    sim::Displays& displays() { return machine().component<sim::Displays>(); }
    // The WM_COMMAND ids the hidden window received, in order.
    std::vector<WPARAM> hiddenWindowCommands();
    // A value of the product's key in the user hive; empty when there is none.
    std::wstring setting(const wchar_t* name);
    std::wstring uidOf(DWORD displayId);

    StandInHiddenWindow hidden;
    StandInApp app{hidden.window()};
    std::unique_ptr<VMK::DisplaysOnlyProduct> product;
    TimedEventLog events;

private:
    VMK::DisplaysManager_Tavo* plugin_ = nullptr;
};

} // namespace test
