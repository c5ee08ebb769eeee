/*
 * Builds the product that the gamma tests drive, with three plug-ins swapped for test doubles: a
 * displays plug-in answering from a fixed table, a context menu that counts its rebuilds, and a
 * gamma plug-in whose next apply can be held or preempted. startProduct wires these builders,
 * listens for gamma events, waits for the gamma plug-in to run, and drains the worker. It then
 * zeroes the menu counter and discards the events from start, so each test sees only what it
 * causes. drainWorker, shownRamp and firstSettingsFile let a test wait for queued work and then
 * read back the simulated screen and the saved file.
 */
#include "GammaPluginFixture.h"

#include "support/CallJob.h"
#include "support/DisplayDefaults.h"
#include "support/MachineFiles.h"
#include "support/WaitUntil.h"

#include "kernel/CriticalSection.h"

#include <GammaRampRefusedEventArgs.h>
#include <DataEventArgs.h>
#include <IContextMenu.h>
#include <IDisplay.h>
#include <IExecute.h>
#include <IStorage.h>
#include <PlugInBase.h>
#include <ProductBuilders.h>
#include <VcpEventArgs.h>

#include <sim/Displays.h>

#include <algorithm>
#include <list>

namespace test {

namespace {

// Kept at namespace level because the product, not the fixture, creates the menu; startProduct
// resets it to zero after start.
std::atomic<int> g_menuRebuilds{0};

VMK::DisplayInfo recordOf(int id, const wchar_t* adapter, const wchar_t* model, const wchar_t* serial)
{
    VMK::DisplayInfo record;
    record.displayId = id;
    record.adapterName = adapter;
    record.modelId = model;
    record.serialNumber = serial;
    record.isActive = true;
    return record;
}

// The displays plug-in as a table: running from its creation.
class TableDisplays : public VMK::PlugInBase, public test::DisplayDefaults {
public:
    explicit TableDisplays(VMK::IProduct* product) : PlugInBase(product, VMK::kDisplaysPluginId)
    {
        // Two records share \\.\DISPLAY1 as clone and original. firstSettingsFile expects the
        // first record's uid "DEL40EE (..\J4:2)" with its backslash and colon turned into
        // underscores.
        records_ = {recordOf(kFirstOutput, L"\\\\.\\DISPLAY1", L"DEL40EE", L"..\\J4:2"),
                    recordOf(kCloneOfFirst, L"\\\\.\\DISPLAY1", L"DEL40EF", L"CLONE"),
                    recordOf(kSecondOutput, L"\\\\.\\DISPLAY2", L"AOC2270", L"B42")};
    }

    // Display 0 means the current display, which getCurrentDisplay fixes at kSecondOutput, so
    // setVcp(0, ...) lands on the second output.
    DWORD resolveDisplay(DWORD display) override { return display == 0 ? getCurrentDisplay() : display; }
    DWORD getScreenId(int) override { return kFirstOutput; }
    void getUid(const VMK::DisplayInfo& record, std::wstring& uid) override
    {
        uid = record.modelId + L" (" + record.serialNumber + L")";
    }
    DWORD getCurrentDisplay() override { return kSecondOutput; }
    DWORD setCurrentDisplay(DWORD) override { return kSecondOutput; }
    bool getDisplayInfo(DWORD display, VMK::DisplayInfo& record) override
    {
        const DWORD id = resolveDisplay(display);
        for (const VMK::DisplayInfo& candidate : records_) {
            // Ids are matched after resolving, so an id outside the table, such as 0x10003,
            // returns false and leaves record untouched.
            if (static_cast<DWORD>(candidate.displayId) == id) {
                record = candidate;
                return true;
            }
        }
        return false;
    }
    bool getDisplayInfos(bool, std::list<VMK::DisplayInfo>& records) override { return getActiveDisplayInfos(records); }
    bool getActiveDisplayInfos(std::list<VMK::DisplayInfo>& records) override
    {
        records.assign(records_.begin(), records_.end());
        return true;
    }
    DWORD setCurrentScreen(DWORD) override { return kFirstOutput; }
    DWORD getCurrentScreen() override { return kFirstOutput; }
    bool getScreenInfos(std::list<VMK::DisplayInfo>& records) override
    {
        records.clear();
        // Skipping the clone leaves one record per output: two screens. That is why a
        // setting-changed event causes two applies.
        for (const VMK::DisplayInfo& record : records_)
            if (record.displayId != kCloneOfFirst)
                records.push_back(record);
        return !records.empty();
    }
    bool getAllDisplayInfos(std::list<VMK::DisplayInfo>& records) override { return getActiveDisplayInfos(records); }

private:
    std::vector<VMK::DisplayInfo> records_;
};

class CountingMenu : public VMK::PlugInBase, public VMK::IContextMenu {
public:
    explicit CountingMenu(VMK::IProduct* product) : PlugInBase(product, VMK::kContextMenuPluginId) {}
    void update() override { ++g_menuRebuilds; }
    void setWindow(HWND) override {}
};

} // namespace

bool CountingGammaPlugin::apply(unsigned long displayKey, VMK::_GDI_Setting setting, bool save)
{
    // The hold and the preemption are moved out under the mutex, so each arms only the one apply
    // that takes it; later applies find both empty.
    std::shared_ptr<HoldJob> hold;
    std::function<void()> preempted;
    {
        std::lock_guard lock(holdMutex_);
        hold.swap(nextApplyHold_);
        preempted.swap(nextApplyPreempted_);
    }
    // The hold blocks the worker before anything is counted or shown, so changes made meanwhile
    // queue behind this apply.
    if (hold)
        hold->run(nullptr);
    ++applies;
    if (save)
        ++savingApplies;
    if (!preempted)
        return GDI_Plugin::apply(displayKey, setting, save);
    // The hook is installed only around the base apply and cleared straight after, so it sees that
    // apply's lock releases and no others.
    win32::kernel::preemptAtLockReleases(std::move(preempted));
    const bool applied = GDI_Plugin::apply(displayKey, setting, save);
    win32::kernel::preemptAtLockReleases({});
    return applied;
}

void CountingGammaPlugin::preemptNextApply(std::function<void()> preempted)
{
    std::lock_guard lock(holdMutex_);
    nextApplyPreempted_ = std::move(preempted);
}

std::shared_ptr<HoldJob> CountingGammaPlugin::holdNextApply()
{
    std::lock_guard lock(holdMutex_);
    // Replaces any hold not yet taken; the returned pointer is the caller's only way to release
    // it.
    nextApplyHold_ = std::make_shared<HoldJob>();
    return nextApplyHold_;
}

void GammaEvents::onDataEvent(int id, VMK::DataEventArgs* args)
{
    if (id != VMK::kGammaPluginId)
        return;
    std::lock_guard lock(mutex_);
    // VCP events keep type and maximum. A refusal stores the value that was asked for as current,
    // with type and maximum zero. Any other argument type is dropped.
    if (const auto* vcp = dynamic_cast<const VMK::VcpEventArgs*>(args))
        events_.push_back(GammaEvent{vcp->key, vcp->display, vcp->code, vcp->type, vcp->maximum, vcp->current});
    else if (const auto* refused = dynamic_cast<const VMK::GammaRampRefusedEventArgs*>(args))
        events_.push_back(GammaEvent{refused->key, refused->display, refused->code, 0, 0, refused->value});
}

std::vector<GammaEvent> GammaEvents::take()
{
    std::lock_guard lock(mutex_);
    std::vector<GammaEvent> taken;
    // Swapping empties the record, so each take returns only events since the previous one.
    taken.swap(events_);
    return taken;
}

GammaPluginTest::~GammaPluginTest()
{
    stopProduct();
}

void GammaPluginTest::startProduct(VMK::PluginFactoryMaker preferences)
{
    VMK::ProductBuilders builders;
    builders.baseDisplays = VMK::pluginBuilderOf<TableDisplays>();
    builders.plugins[VMK::kGammaPluginId] = VMK::pluginBuilderOf<CountingGammaPlugin>();
    builders.plugins[VMK::kContextMenuPluginId] = VMK::pluginBuilderOf<CountingMenu>();
    if (preferences)
        builders.plugins[VMK::kPreferencePluginId] = std::move(preferences);
    product_ = std::make_unique<VMK::Product>(nullptr, nullptr, std::move(builders));
    product_->start();
    // Registered after start, so start-time events are not recorded. The take at the end also
    // discards anything that arrives before the worker drains.
    product_->addListener(VMK::kDataEventKind, VMK::kGammaPluginId, static_cast<VMK::IDataEvent*>(&events));
    gamma_ = dynamic_cast<CountingGammaPlugin*>(product_->getPlugin(VMK::kGammaPluginId));
    ASSERT_NE(gamma_, nullptr);
    // Waits until the plug-in reports running. The drain that follows also lets its start job
    // finish before the test acts.
    ASSERT_TRUE(waitUntil([this] { return gamma_->getState() == VMK::kPluginRunning; }));
    drainWorker();
    g_menuRebuilds = 0;
    events.take();
}

void GammaPluginTest::stopProduct()
{
    if (product_) {
        product_->stop();
        product_.reset();
    }
    gamma_ = nullptr;
}

void GammaPluginTest::drainWorker()
{
    auto* dispatcher = dynamic_cast<VMK::IExecute*>(product_.get());
    ASSERT_NE(dispatcher, nullptr);
    // An empty job works as a marker: its completion token tells when the worker has reached it.
    std::shared_ptr<VMK::IVMKJob> marker = std::make_shared<CallJob>([] {});
    std::shared_ptr<VMK::WorkOperation> token;
    ASSERT_TRUE(dispatcher->runOnWorker(&marker, &token, 2));
    ASSERT_TRUE(token);
    token->wait(-1);
}

std::array<std::uint16_t, 768> GammaPluginTest::shownRamp(const wchar_t* gdiName)
{
    const sim::DisplayState state = machine().component<sim::Displays>().state();
    // An unknown GDI name throws rather than returning a ramp, so a test cannot mistake a missing
    // output for a black one.
    const std::optional<size_t> source = state.findSource(gdiName);
    if (!source)
        throw std::runtime_error("no such output");
    return machine().component<sim::Displays>().gammaRamp(*source);
}

std::vector<std::uint8_t> GammaPluginTest::firstSettingsFile()
{
    std::wstring folder;
    // The common data folder is shared by all users, which is where the gamma plug-in keeps its
    // per-monitor settings files.
    dynamic_cast<VMK::IStorage&>(*product_).getFolder(VMK::IStorage::kCommonDataFolder, folder);
    return test::fileBytes(folder + L"\\DEL40EE (.._J4_2)gdi.settings");
}

int GammaPluginTest::menuRebuilds() const
{
    // Reads the counter that startProduct zeroed, so the count covers only rebuilds since the
    // product's start.
    return g_menuRebuilds.load();
}

} // namespace test
