#pragma once
// The program's product with the presets plug-in under test and stand-ins for the DDC/CI and
// displays plug-ins, on a fresh simulated machine (its registry and disk hold the files).
#include "PresetStandIns.h"
#include "displays/StandInHiddenWindow.h"
#include "support/MachineFiles.h"
#include "support/MachineTest.h"

#include <IDataEvent.h>
#include <PresetPlugin.h>
#include <Product.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace test {

// The keys the presets plug-in published, in order, with what a callback saw at each.
class PresetEvents : public VMK::IDataEvent {
public:
    void onDataEvent(int id, VMK::DataEventArgs* args) override;
    void onDataEvent2(int, VMK::DataEventArgs*) override {}
    // Waits (bounded far beyond any delay) until `key` was published `count` times.
    bool waitFor(const std::wstring& key, int count = 1);
    std::vector<std::wstring> keys() const;
    // The ends of colour-mode file exports and imports: "export done", "export failed: <reason>",
    // "import written 3 refused 1"; of preset imports: "presets imported, left out 400"; of
    // refused preset saves: "save refused: waiting"; and the outcomes of preset file writes told:
    // "file written", "file waiting", "file waiting in memory", "file refused: read_only".
    std::vector<std::wstring> fileOutcomes() const;
    std::function<void(const std::wstring&)> onEvent;

private:
    mutable std::mutex mutex_;
    std::condition_variable published_;
    std::vector<std::wstring> keys_;
    std::vector<std::wstring> fileOutcomes_;
};

enum class PresetKind { Base, Brand };

class PresetPluginTest : public MachineTest {
protected:
    PresetPluginTest();
    ~PresetPluginTest() override;

    // Starts the product on these displays and waits for the first load of the files; events
    // are recorded from then on.
    void start(const std::list<VMK::DisplayInfo>& displays, PresetKind kind = PresetKind::Base);
    // The same with a hidden main window that runs the product's timers; it outlives a restart.
    void startWithTimers(const std::list<VMK::DisplayInfo>& displays);
    void stop();
    VMK::PresetPlugin& presets() { return *presets_; }
    DdcStandIn& ddc() { return *ddc_; }
    DisplaysStandIn& displays() { return *displays_; }
    // The file of a display with this model id and serial in the user's data folder.
    std::wstring presetFile(const std::wstring& modelAndSerial);
    // What a change of the set of displays brings: every file is read again (and defaults applied).
    void reloadAll();
    // Runs everything queued on the plug-in's thread so far, and waits for it.
    void drainJobs();

    PresetEvents events;

private:
    std::unique_ptr<StandInHiddenWindow> hidden_;
    std::unique_ptr<StandInApp> app_;
    std::unique_ptr<VMK::Product> product_;
    VMK::PresetPlugin* presets_ = nullptr;
    DdcStandIn* ddc_ = nullptr;
    DisplaysStandIn* displays_ = nullptr;
};

} // namespace test
