#pragma once
// The application-sync plug-in in the program's product on the application-sync machine: its
// own DDC/CI stand-in records the colour modes written, the real displays plug-in says which
// display a window covers.
#include "support/AppSyncMachine.h"
#include "support/DdcDefaults.h"
#include "support/WaitUntil.h"

#include "displays/StandInHiddenWindow.h"

#include <AppSyncPlugin_TAVO.h>
#include <AppSyncStore.h>
#include <DataEventArgs.h>
#include <PluginBuilder.h>
#include <IDataEvent.h>
#include <IDdcLookup.h>
#include <IDdcSupport.h>
#include <PlugInBase.h>
#include <Product.h>
#include <ProductBuilders.h>
#include <RecordText.h>

#include <mutex>

namespace test {

// Every display is one of the brand's application-key monitors with the gaming modes.
class ModeRecordingDdc : public VMK::PlugInBase,
                         public test::DdcDefaults,
                         public VMK::IDdcLookup,
                         public VMK::IDdcSupport {
public:
    explicit ModeRecordingDdc(VMK::IProduct* product) : PlugInBase(product, VMK::kDdcPluginId) {}

    bool isReady() override { return true; }
    bool getVcpValues(int, int code, std::list<int>& values) override
    {
        // A monitor being enumerated lists nothing yet.
        if (code != 0xDC || enumerating.load())
            return false;
        ++modeQueries;
        values = {3, 11, 13, 14, 17, 18, 19, 20};
        return true;
    }
    bool queryVcp(int, int code, int&, int&, int& current) override
    {
        if (code != 0xC6 || !appKeyMonitors.load())
            return false;
        current = 0x83;
        return true;
    }
    bool setVcp(int display, int code, int value, std::shared_ptr<VMK::WorkOperation>*) override
    {
        if (holding) {
            held = true;
            WaitForSingleObject(gate, INFINITE);
        }
        std::lock_guard lock(mutex_);
        writes_.push_back({display, value});
        return code == 0xDC;
    }
    std::vector<std::pair<int, int>> writes()
    {
        std::lock_guard lock(mutex_);
        return writes_;
    }

    bool isDdcSupported(int) override { return true; }
    bool knownVcp(int, int, int&, int&, int&) override { return false; }
    bool requestLook(int, std::shared_ptr<VMK::WorkOperation>*) override { return false; }
    void keepForMonitor(int, int, int) override {}
    bool isBeingEnumerated(int) override { return enumerating.load(); }
    bool setVcpCheckedOnceKnown(int display, int code, int value, std::shared_ptr<VMK::WorkOperation>* token) override
    {
        return setVcp(display, code, value, token);
    }
    // Off: no display answers as an application-key monitor.
    static inline std::atomic<bool> appKeyMonitors{true};
    // On: every display is still being enumerated.
    static inline std::atomic<bool> enumerating{false};
    // Every apply asks for the display's modes first: one query per poll of a one-display window.
    std::atomic<int> modeQueries{0};
    // While holding, a write waits for the gate: the plug-in's thread stands still.
    std::atomic<bool> holding{false};
    std::atomic<bool> held{false};
    HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);

private:
    std::mutex mutex_;
    std::vector<std::pair<int, int>> writes_; // display, 0xDC value
};

class KeyLog : public VMK::IDataEvent {
public:
    void onDataEvent(int, VMK::DataEventArgs* args) override
    {
        std::lock_guard lock(mutex_);
        keys_.push_back(args->key);
    }
    void onDataEvent2(int, VMK::DataEventArgs*) override {}
    size_t count(const std::wstring& key)
    {
        std::lock_guard lock(mutex_);
        return static_cast<size_t>(std::count(keys_.begin(), keys_.end(), key));
    }

private:
    std::mutex mutex_;
    std::vector<std::wstring> keys_;
};

class AppSyncPluginTest : public test::AppSyncMachineTest {
protected:
    AppSyncPluginTest() : AppSyncMachineTest(kFast) {}
    ~AppSyncPluginTest() override { stop(); }

    // The brand's plug-in, or a class made from it.
    void start(VMK::PluginFactoryMaker appSync = VMK::pluginBuilderOf<VMK::AppSyncPlugin_TAVO>())
    {
        VMK::ProductBuilders builders = VMK::productBuilders();
        builders.plugins.clear();
        builders.plugins[VMK::kDdcPluginId] = VMK::pluginBuilderOf<ModeRecordingDdc>();
        builders.plugins[VMK::kAppSyncPluginId] = std::move(appSync);
        if (displays)
            builders.baseDisplays = displays;
        hidden = std::make_unique<test::StandInHiddenWindow>();
        app = std::make_unique<test::StandInApp>(hidden->window());
        product = std::make_unique<VMK::Product>(app.get(), nullptr, builders);
        hidden->setProduct(product.get());
        product->start();
        product->addListener(VMK::kDataEventKind, VMK::kAppSyncPluginId, &events);
        plugin = dynamic_cast<VMK::AppSyncPlugin_TAVO*>(product->getPlugin(VMK::kAppSyncPluginId));
        ASSERT_NE(plugin, nullptr);
        ASSERT_TRUE(test::waitUntil([this] { return plugin->getState() == VMK::kPluginRunning; }));
        ddc = dynamic_cast<ModeRecordingDdc*>(product->getPlugin(VMK::kDdcPluginId));
    }
    void stop()
    {
        if (!product)
            return;
        hidden->setProduct(nullptr);
        product->removeListener(VMK::kDataEventKind, VMK::kAppSyncPluginId, &events);
        product->stop();
        product.reset();
        app.reset();
        hidden.reset();
    }
    bool waitForWrites(size_t count)
    {
        return test::waitUntil([&] { return ddc->writes().size() >= count; });
    }
    // Stores the application with the action.
    int store(const std::wstring& key, const std::wstring& name, const std::wstring& action)
    {
        plugin->addApp(name, key);
        VMK::AppTuningRecord found;
        EXPECT_TRUE(VMK::AppSyncStore::existing()->findRecord(VMK::AppID(key, name, L"", 0, 0), found));
        plugin->setAppAction(found.id, action, 0);
        return found.id;
    }
    void inFront(HWND window)
    {
        bringToFront(window);
        product->fireSystemEvent(6, nullptr);
    }

    // Replaces the program's displays plug-in when set.
    VMK::PluginFactoryMaker displays;
    KeyLog events;
    std::unique_ptr<test::StandInHiddenWindow> hidden;
    std::unique_ptr<test::StandInApp> app;
    std::unique_ptr<VMK::Product> product;
    VMK::AppSyncPlugin_TAVO* plugin = nullptr;
    ModeRecordingDdc* ddc = nullptr;
};

} // namespace test
