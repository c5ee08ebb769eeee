// Dependency tracking and the plug-in registry, over a small product that offers a registry
// and a bus: the ready answer comes once, an event that lands while a tracker subscribes is not
// lost, and each id is created and initialised once, also when asked during its own start.
#include "support/BusProduct.h"

#include <PlugInBase.h>
#include <PluginBuilder.h>
#include <ServiceLocator.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A product of a registry and a bus; `beforeSubscribing` runs ahead of every subscription.
class TrackProduct : public test::BusProduct {
public:
    TrackProduct() : locator(nullptr, this) {}

    VMK::ServiceLocator locator;
    std::function<void(int kind, int id)> beforeSubscribing;

    VMK::IPlugin* getPlugin(int id) override
    {
        VMK::IPlugin* plugin = nullptr;
        locator.getPlugin(id, &plugin);
        return plugin;
    }
    void addListener(int kind, int id, VMK::IEvent* handler) override
    {
        if (beforeSubscribing)
            beforeSubscribing(kind, id);
        BusProduct::addListener(kind, id, handler);
    }
};

// A plug-in whose state the test moves; it counts its initialisations.
class Dependency : public VMK::PlugInBase {
public:
    Dependency(VMK::IProduct* product, int id) : PlugInBase(product, id) {}
    void init() override
    {
        ++inits;
        if (onInit)
            onInit();
        enterState(VMK::kPluginStarting);
    }
    void moveTo(int state) { enterState(state); }

    int inits = 0;
    std::function<void()> onInit;
};

// A tracker that counts how often it was told to start.
class Dependant : public VMK::PlugInBase {
public:
    explicit Dependant(VMK::IProduct* product) : PlugInBase(product, 8) {}
    void track(const std::vector<int>& ids)
    {
        setDependencies(ids);
        if (checkDependencies())
            ++starts;
    }
    void onPluginEvent(int id, int state) override
    {
        updateDependency(id, state);
        if (checkDependencies())
            ++starts;
    }
    int starts = 0;
};

template <int Id>
class DependencyOf : public Dependency {
public:
    explicit DependencyOf(VMK::IProduct* product) : Dependency(product, Id) {}
};

// Tells the test when it is deleted.
class CountedFactory : public VMK::PluginBuilder<DependencyOf<3>> {
public:
    explicit CountedFactory(int& deleted) : deleted_(deleted) {}
    ~CountedFactory() override { ++deleted_; }

private:
    int& deleted_;
};

class PluginTrackTest : public ::testing::Test {
protected:
    PluginTrackTest()
    {
        product.locator.registerFactory(2, new VMK::PluginBuilder<DependencyOf<2>>());
        product.locator.registerFactory(3, new VMK::PluginBuilder<DependencyOf<3>>());
        product.locator.registerFactory(13, new VMK::PluginBuilder<DependencyOf<13>>());
    }

    ~PluginTrackTest() override
    {
        // The registry only forgets its plug-ins; their owner deletes them.
        for (const auto& [id, plugin] : product.locator.livePlugins())
            delete plugin;
        product.locator.forgetPlugins();
    }

    Dependency* dependency(int id) { return dynamic_cast<Dependency*>(product.getPlugin(id)); }

    // Counted by CountedFactory; declared first, so that it outlives the builders the product
    // still holds when it is destroyed.
    int factoriesDeleted = 0;
    TrackProduct product;
};

TEST_F(PluginTrackTest, ReadyOnceWhenEveryTrackedPluginRuns)
{
    Dependant alone(&product);
    alone.track({});
    EXPECT_EQ(alone.starts, 1);
    EXPECT_FALSE(alone.checkDependencies());

    dependency(3)->moveTo(VMK::kPluginRunning);
    Dependant dependant(&product);
    dependant.track({3, 2, 7}); // 7 has no plug-in: not waited for
    EXPECT_EQ(dependant.starts, 0);
    dependency(2)->moveTo(VMK::kPluginRunning);
    EXPECT_EQ(dependant.starts, 1);
    dependency(2)->moveTo(VMK::kPluginStopping);
    dependency(2)->moveTo(VMK::kPluginRunning);
    EXPECT_EQ(dependant.starts, 1);

    EXPECT_TRUE(dependant.updateDependency(3, VMK::kPluginStopping));
    EXPECT_FALSE(dependant.updateDependency(3, VMK::kPluginStopping));
    EXPECT_FALSE(dependant.updateDependency(14, VMK::kPluginRunning)); // not tracked
}

TEST_F(PluginTrackTest, AnEventWhileSubscribingIsNotLost)
{
    Dependency* displays = dependency(3);
    // The dependency reaches state 1, and says so, just before the tracker's subscription
    // takes effect: only the state read after subscribing can tell.
    product.beforeSubscribing = [&](int kind, int id) {
        if (kind == VMK::kPluginEventKind && id == 3)
            displays->moveTo(VMK::kPluginRunning);
    };
    Dependant dependant(&product);
    dependant.track({3});
    EXPECT_EQ(dependant.starts, 1);
}

TEST_F(PluginTrackTest, RegistryCreatesEachIdOnceAndReplacesBuilders)
{
    Dependency* service = dependency(13);
    ASSERT_NE(service, nullptr);
    EXPECT_EQ(dependency(13), service);
    EXPECT_EQ(service->inits, 1);
    EXPECT_EQ(service->getId(), 13);

    VMK::IPlugin* none = reinterpret_cast<VMK::IPlugin*>(1);
    EXPECT_FALSE(product.locator.getPlugin(7, &none));
    EXPECT_EQ(none, nullptr);

    product.locator.registerFactory(5, new CountedFactory(factoriesDeleted));
    product.locator.registerFactory(5, new CountedFactory(factoriesDeleted));
    EXPECT_EQ(factoriesDeleted, 1); // the first builder under 5 went when the second came
}

// Builds a plug-in that asks the product for its own id while it initialises.
class SelfAskingFactory : public VMK::IPluginFactory {
public:
    SelfAskingFactory(TrackProduct& product, VMK::IPlugin*& seen) : product_(product), seen_(seen) {}

    VMK::IPlugin* create(VMK::IProduct* owner) override
    {
        auto* plugin = new Dependency(owner, 38);
        plugin->onInit = [this] { seen_ = product_.getPlugin(38); };
        return plugin;
    }

private:
    TrackProduct& product_;
    VMK::IPlugin*& seen_;
};

TEST_F(PluginTrackTest, RequestDuringInitialisationGetsTheSameObject)
{
    VMK::IPlugin* seenInside = nullptr;
    product.locator.registerFactory(38, new SelfAskingFactory(product, seenInside));
    VMK::IPlugin* outer = nullptr;
    ASSERT_TRUE(product.locator.getPlugin(38, &outer));
    EXPECT_EQ(seenInside, outer);
    EXPECT_EQ(product.locator.findPlugin(38), outer);
    EXPECT_EQ(dynamic_cast<Dependency*>(outer)->inits, 1);
}

} // namespace
