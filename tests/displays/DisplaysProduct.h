#pragma once
// The displays plug-in alone in a product, over the desk machine, and a subscriber that records
// the plug-in's data events.
#include "DeskMachine.h"

#include <DataEventArgs.h>
#include <DisplaysManager.h>
#include <DisplaysOnlyProduct.h>
#include <IDataEvent.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace test {

// The keys of the data events of publisher 3, in the order fired.
class DataEventLog : public VMK::IDataEvent {
public:
    void onDataEvent(int, VMK::DataEventArgs* args) override
    {
        std::lock_guard lock(mutex_);
        keys_.push_back(args->key);
    }
    void onDataEvent2(int, VMK::DataEventArgs*) override {}

    std::vector<std::wstring> take()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(keys_, {});
    }

private:
    std::mutex mutex_;
    std::vector<std::wstring> keys_;
};

class DisplaysTest : public DeskMachineTest {
protected:
    DisplaysTest() { startProduct(); }
    ~DisplaysTest() override { stopProduct(); }

    void startProduct()
    {
        product = std::make_unique<VMK::DisplaysOnlyProduct>();
        product->start();
        product->addListener(VMK::kDataEventKind, VMK::kDisplaysPluginId, &events);
        plugin = product->getPlugin(VMK::kDisplaysPluginId);
        displaysPlugin = dynamic_cast<VMK::IDisplay*>(plugin);
        ASSERT_NE(displaysPlugin, nullptr);
    }
    void stopProduct()
    {
        if (!product)
            return;
        product->removeListener(VMK::kDataEventKind, VMK::kDisplaysPluginId, &events);
        product->stop();
        product.reset();
        plugin = nullptr;
        displaysPlugin = nullptr;
    }

    // A value of the product's key in the user hive; empty when there is none.
    std::wstring setting(const wchar_t* name)
    {
        std::wstring value;
        product->getString(VMK::IStorage::kUserScope, name, value);
        return value;
    }

    std::unique_ptr<VMK::DisplaysOnlyProduct> product;
    DataEventLog events;
    VMK::IPlugin* plugin = nullptr;
    VMK::IDisplay* displaysPlugin = nullptr;
};

} // namespace test
