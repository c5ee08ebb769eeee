#include "PresetPluginFixture.h"

#include <PlaytoneFileEventArgs.h>
#include <PresetFileEventArgs.h>
#include <PresetImportEventArgs.h>
#include <PresetSaveRefusedEventArgs.h>

#include <DataEventArgs.h>
#include <EmptyJob.h>
#include <IStorage.h>
#include <PresetPluginTavo.h>
#include <ProductBuilders.h>

#include <windows.h>

#include "support/WaitUntil.h"

#include <chrono>

namespace test {

namespace {

// This bounds every waitFor, so a missing event fails the test instead of hanging it.
constexpr auto kPatience = std::chrono::seconds(60);

// Refused breaks out of the switch so that its reason can be appended after the prefix.
std::wstring fileOutcomeText(const VMK::SaveAnswer& answer)
{
    switch (answer.outcome) {
    case VMK::SaveOutcome::Written:
        return L"file written";
    case VMK::SaveOutcome::Waiting:
        return L"file waiting";
    case VMK::SaveOutcome::WaitingInMemory:
        return L"file waiting in memory";
    case VMK::SaveOutcome::Refused:
        break;
    }
    return std::wstring(L"file refused: ") + VMK::PresetFileEventArgs::reasonOf(answer);
}

} // namespace

void PresetEvents::onDataEvent(int, VMK::DataEventArgs* args)
{
    if (args == nullptr)
        return;
    // The callback is invoked before the mutex is taken, so it may call keys(), fileOutcomes() or
    // the plug-in without locking the non-recursive mutex twice.
    if (onEvent)
        onEvent(args->key);
    std::lock_guard<std::mutex> lock(mutex_);
    if (const auto* file = dynamic_cast<const VMK::PlaytoneFileEventArgs*>(args)) {
        // Only the export key marks an export; any other key carried by this type is reported as
        // an import, with its written and refused counts.
        if (args->key == VMK::PlaytoneFileEventArgs::kExportKey)
            fileOutcomes_.push_back(file->done ? L"export done" : L"export failed: " + file->reason);
        else
            fileOutcomes_.push_back(L"import written " + std::to_wstring(file->written) + L" refused " +
                                    std::to_wstring(file->refused));
    }
    if (const auto* imported = dynamic_cast<const VMK::PresetImportEventArgs*>(args))
        fileOutcomes_.push_back(L"presets imported, left out " + std::to_wstring(imported->left));
    if (const auto* refused = dynamic_cast<const VMK::PresetSaveRefusedEventArgs*>(args))
        fileOutcomes_.push_back(std::wstring(L"save refused: ") + refused->reason);
    if (const auto* file = dynamic_cast<const VMK::PresetFileEventArgs*>(args))
        fileOutcomes_.push_back(fileOutcomeText(file->answer));
    // The key is stored and waiters are woken while the lock is held, so a woken waitFor always
    // sees this key.
    keys_.push_back(args->key);
    published_.notify_all();
}

std::vector<std::wstring> PresetEvents::fileOutcomes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return fileOutcomes_;
}

bool PresetEvents::waitFor(const std::wstring& key, int count)
{
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate counts matches again on each wake, so count = 2 needs two separate
    // publications of the key. It returns false if 60 seconds pass first.
    return published_.wait_for(lock, kPatience, [&] {
        int seen = 0;
        for (const std::wstring& published : keys_)
            seen += published == key ? 1 : 0;
        return seen >= count;
    });
}

std::vector<std::wstring> PresetEvents::keys() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return keys_;
}

PresetPluginTest::PresetPluginTest() = default;

PresetPluginTest::~PresetPluginTest()
{
    stop();
}

void PresetPluginTest::startWithTimers(const std::list<VMK::DisplayInfo>& displays)
{
    // The window and app are created once and reused, so they survive a restart, as the header
    // promises.
    if (!hidden_) {
        hidden_ = std::make_unique<StandInHiddenWindow>();
        app_ = std::make_unique<StandInApp>(hidden_->window());
    }
    start(displays);
}

void PresetPluginTest::start(const std::list<VMK::DisplayInfo>& displays, PresetKind kind)
{
    DisplaysStandIn::configured() = displays;
    VMK::ProductBuilders builders;
    builders.baseDisplays = VMK::pluginBuilderOf<DisplaysStandIn>();
    builders.plugins[VMK::kDdcPluginId] = VMK::pluginBuilderOf<DdcStandIn>();
    builders.plugins[VMK::kPresetPluginId] = kind == PresetKind::Brand ? VMK::pluginBuilderOf<VMK::PresetPluginTavo>()
                                                                       : VMK::pluginBuilderOf<VMK::PresetPlugin>();
    // The old product is stopped before the assignment below destroys it.
    stop();
    product_ = std::make_unique<VMK::Product>(app_.get(), nullptr, std::move(builders));
    // The window now drives the new product's timers.
    if (hidden_)
        hidden_->setProduct(product_.get());
    product_->start();
    presets_ = dynamic_cast<VMK::PresetPlugin*>(product_->getPlugin(VMK::kPresetPluginId));
    ddc_ = dynamic_cast<DdcStandIn*>(product_->getPlugin(VMK::kDdcPluginId));
    displays_ = dynamic_cast<DisplaysStandIn*>(product_->getPlugin(VMK::kDisplaysPluginId));
    ASSERT_NE(presets_, nullptr);
    ASSERT_NE(ddc_, nullptr);
    ASSERT_NE(displays_, nullptr);
    ASSERT_TRUE(waitUntil([this] { return presets_->getState() == VMK::kPluginRunning; }));
    drainJobs();
    // The listener is added only after the drain, so events from the first load of the files are
    // not recorded.
    product_->addListener(VMK::kDataEventKind, VMK::kPresetPluginId, static_cast<VMK::IDataEvent*>(&events));
}

void PresetPluginTest::stop()
{
    // The window is detached first, so its timers no longer reach a product that is stopping.
    if (hidden_)
        hidden_->setProduct(nullptr);
    if (product_)
        product_->stop();
}

std::wstring PresetPluginTest::presetFile(const std::wstring& modelAndSerial)
{
    std::wstring folder;
    dynamic_cast<VMK::IStorage*>(product_.get())->getFolder(VMK::IStorage::kUserDataFolder, folder);
    return folder + L"\\" + modelAndSerial + L".preset";
}

// Fires the displays plug-in's ConfigChanged, as a change of the attached displays would, and then
// waits for the reload it causes.
void PresetPluginTest::reloadAll()
{
    VMK::DataEventArgs changed(L"ConfigChanged");
    product_->fireDataEvent(VMK::kDisplaysPluginId, &changed);
    drainJobs();
}

void PresetPluginTest::drainJobs()
{
    std::shared_ptr<VMK::WorkOperation> token;
    // Same technique as the end-to-end drain: an empty job queued behind everything else and
    // awaited through its operation.
    presets_->post(std::make_shared<VMK::EmptyJob>(0), &token);
    ASSERT_TRUE(token);
    token->wait(-1);
}

} // namespace test
