// The base DDC/CI plug-in in the program's product: channels per active display, its plug-in
// events, "ConfigChanged" and the calls it refuses meanwhile, IMccs on the DDC thread only.
#include "DdcPluginFixture.h"

#include <DdcSupportEventArgs.h>
#include <DdcWriteRefusedEventArgs.h>
#include <DispConfigChangedEventArgs.h>
#include <DispSettingChangedEventArgs.h>

#include <list>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using test::kLeft;
using test::kMute;
using test::kRight;

class LifecycleTest : public test::DdcPluginTest {
protected:
    LifecycleTest() : DdcPluginTest(test::ddcPluginDeskDescription(), kFast, test::baseDdcBuilders())
    {
        startProduct();
    }

    void fireDisplayEvent(VMK::DataEventArgs& args) { product().fireDataEvent(VMK::kDisplaysPluginId, &args); }
};

TEST_F(LifecycleTest, EveryActiveDisplayGetsAChannelButOnlyDdcCiMonitorsCount)
{
    EXPECT_EQ(plugin().channelDisplays(), (std::list<int>{kLeft, kRight, kMute}));
    EXPECT_TRUE(plugin().hasChannel(kLeft));
    EXPECT_TRUE(plugin().hasChannel(kRight));
    EXPECT_FALSE(plugin().hasChannel(kMute));

    std::wstring name;
    EXPECT_TRUE(plugin().getName(name));
    EXPECT_EQ(name, L"DdcPlugin");
    void* part = nullptr;
    EXPECT_TRUE(plugin().queryInterface(L"IMccs", &part));
    EXPECT_EQ(part, static_cast<VMK::IMccs*>(&plugin()));
    EXPECT_FALSE(plugin().queryInterface(L"IDisplay", &part));

    // The enumeration names each display's back end and reads the firmware level of each
    // display that lists the MCCS version.
    EXPECT_TRUE(ddc().getDdcApiName(kLeft, name));
    EXPECT_EQ(name, L"Vista API");
    VMK::VCPInfo firmware;
    ASSERT_TRUE(plugin().cachedVcp(kLeft, 0xC9, firmware));
    EXPECT_EQ(firmware.current, 0x0102);
    EXPECT_EQ(firmware.flags, VMK::VCPInfo::kReadFromMonitor);
    EXPECT_TRUE(vcpEvents.events().empty());

    std::wstring model;
    EXPECT_TRUE(ddc().getCapabilityModel(0, model)); // 0: the current display, the left one
    EXPECT_EQ(model, L"P2414H");
    int type = 0, maximum = 0, current = 0;
    EXPECT_FALSE(ddc().getVcp(kMute, 0x10, type, maximum, current, nullptr));
    EXPECT_TRUE(getVcpOf("mute", 0x10).empty());
}

TEST_F(LifecycleTest, RunningIsAnnouncedTwiceWhenTheEnumerationStartedItAndOnceWhenItAlreadyRan)
{
    EXPECT_EQ(pluginStates.states(), (std::vector<int>{0, 1, 1}));

    pluginStates.clear();
    onDdcThread([this] { plugin().enumerateNow(); });
    EXPECT_EQ(pluginStates.states(), (std::vector<int>{1}));

    pluginStates.clear();
    std::shared_ptr<VMK::WorkOperation> token;
    ASSERT_TRUE(ddc().enumerate(&token, 0));
    ASSERT_TRUE(token);
    token->wait(-1);
    EXPECT_EQ(pluginStates.states(), (std::vector<int>{0, 1, 1}));
}

// The displays whose answer to "does it speak DDC/CI" changed, in order, with the new answer.
class SupportChanges : public VMK::IDataEvent {
public:
    void onDataEvent(int, VMK::DataEventArgs* args) override
    {
        if (auto* changed = dynamic_cast<VMK::DdcSupportEventArgs*>(args)) {
            std::lock_guard lock(mutex_);
            changes_.emplace_back(changed->display, changed->supported);
        }
    }
    void onDataEvent2(int, VMK::DataEventArgs*) override {}
    std::vector<std::pair<int, bool>> changes()
    {
        std::lock_guard lock(mutex_);
        return changes_;
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<int, bool>> changes_;
};

// The one answer to "does it speak DDC/CI", kept per display: a monitor silent at a check
// loses it, one that answers at the next check has it again, and each change is announced once.
TEST_F(LifecycleTest, AChangedAnswerToDdcCiIsAnnouncedOnceTheNextCheckFindsIt)
{
    SupportChanges changes;
    product().addListener(VMK::kDataEventKind, VMK::kDdcPluginId, &changes);
    auto enumerate = [this] {
        std::shared_ptr<VMK::WorkOperation> token;
        ASSERT_TRUE(ddc().enumerate(&token, 0));
        token->wait(-1);
    };
    EXPECT_TRUE(plugin().isDdcSupported(kLeft));
    EXPECT_TRUE(plugin().isDdcSupported(0)); // the current display, the left one
    EXPECT_FALSE(plugin().isDdcSupported(kMute));

    // Unchanged answers are no news.
    enumerate();
    EXPECT_TRUE(changes.changes().empty());

    silence("left");
    enumerate();
    EXPECT_FALSE(plugin().isDdcSupported(kLeft));
    EXPECT_EQ(changes.changes(), (std::vector<std::pair<int, bool>>{{kLeft, false}}));

    reconnect("left");
    enumerate();
    EXPECT_TRUE(plugin().isDdcSupported(kLeft));
    EXPECT_EQ(changes.changes(), (std::vector<std::pair<int, bool>>{{kLeft, false}, {kLeft, true}}));
    product().removeListener(VMK::kDataEventKind, VMK::kDdcPluginId, &changes);
}

// Seconds of settling measured against each other, on stepped machine time: a loaded host
// cannot stretch the second change past the first one's delay, nor the delay past its bound.
class ConfigChangedTest : public LifecycleTest {
protected:
    ConfigChangedTest() { clock().setStepped(true); }
};

TEST_F(ConfigChangedTest, DisplaysThatKeptTheirMonitorStayReadyWithTheirValues)
{
    readIntoCache(kLeft, 0x10);
    clearBusLog("left");
    pluginStates.clear();

    VMK::DispConfigChangedEventArgs change({{kLeft, kLeft}, {kRight, kRight}, {kMute, kMute}});
    fireDisplayEvent(change);
    EXPECT_EQ(plugin().getState(), VMK::kPluginRunning);
    VMK::VCPInfo entry;
    EXPECT_TRUE(plugin().cachedVcp(kLeft, 0x10, entry));
    const uint64_t asked = clock().nowMs();
    EXPECT_TRUE(ddc().setVcpSync(kLeft, 0x10, 40));
    // Taken at once: nothing holds the DDC thread while the displays settle.
    EXPECT_LT(clock().nowMs() - asked, 1000u);
    int type = 0, maximum = 0, current = 0;
    EXPECT_TRUE(ddc().queryVcp(kLeft, 0x10, type, maximum, current));

    // Long past the settling: no display was enumerated again, so none read its firmware level.
    Sleep(6000);
    EXPECT_TRUE(getVcpOf("left", 0xC9).empty());
    EXPECT_EQ(monitor("left").feature(0x10)->current, 40);
    EXPECT_TRUE(pluginStates.states().empty());
}

TEST_F(ConfigChangedTest, ADisplayThatCameIsEnumeratedOnceTheChangesSettledAndTakesTheWritesMeanwhile)
{
    clearBusLog("right");
    // The right monitor came, with another change 2 s later: one enumeration of it, once the
    // changes have settled; the left one was there all along.
    VMK::DispConfigChangedEventArgs first({{kLeft, kLeft}, {0, kRight}, {kMute, kMute}});
    fireDisplayEvent(first);
    Sleep(2000);
    VMK::DispConfigChangedEventArgs second({{kLeft, kLeft}, {0, kRight}, {kMute, kMute}});
    const uint64_t secondAt = clock().nowMs();
    fireDisplayEvent(second);

    int type = 0, maximum = 0, current = 0;
    EXPECT_TRUE(ddc().setVcp(kRight, 0x10, 30, nullptr));
    // Kept for it, and sent once it can take it: the caller hears that it went well.
    EXPECT_TRUE(ddc().setVcpSync(kRight, 0x10, 35));
    EXPECT_FALSE(ddc().getVcpSync(kRight, 0x10, type, maximum, current));
    EXPECT_TRUE(ddc().getVcpSync(kLeft, 0x10, type, maximum, current));
    EXPECT_TRUE(setVcpOf("right", 0x10).empty());

    // Once ready it takes the newest value kept for it.
    ASSERT_TRUE(waitUntil([this] { return monitor("right").feature(0x10)->current == 35; }));
    EXPECT_EQ(setVcpOf("right", 0x10), (std::vector<std::pair<int, int>>{{0x10, 35}}));
    const auto checks = getVcpOf("right", 0xDF);
    ASSERT_FALSE(checks.empty());
    EXPECT_GE(checks.front().timeMs - secondAt, 5000u);
    EXPECT_LT(checks.front().timeMs - secondAt, 5800u);
    Sleep(6000);
    EXPECT_EQ(getVcpOf("right", 0xC9).size(), 1u);
    EXPECT_TRUE(ddc().getVcpSync(kRight, 0x10, type, maximum, current));
    EXPECT_EQ(current, 35);
}

// A write kept for a display being enumerated that ends without DDC/CI never reaches a monitor:
// whoever shows the value hears that it was refused.
TEST_F(ConfigChangedTest, AWriteKeptForADisplayThatEndsWithoutDdcCiIsRefusedAndTold)
{
    struct Refusals : VMK::IDataEvent {
        std::mutex mutex;
        std::vector<std::tuple<int, int, int>> seen;
        void onDataEvent(int, VMK::DataEventArgs* args) override
        {
            if (const auto* refused = dynamic_cast<const VMK::DdcWriteRefusedEventArgs*>(args)) {
                std::lock_guard lock(mutex);
                seen.emplace_back(refused->display, refused->code, refused->value);
            }
        }
        void onDataEvent2(int, VMK::DataEventArgs*) override {}
        std::vector<std::tuple<int, int, int>> all()
        {
            std::lock_guard lock(mutex);
            return seen;
        }
    } refusals;
    product().addListener(VMK::kDataEventKind, VMK::kDdcPluginId, &refusals);
    VMK::DispConfigChangedEventArgs change({{kLeft, kLeft}, {kRight, kRight}, {0, kMute}});
    fireDisplayEvent(change);
    EXPECT_TRUE(ddc().setVcp(kMute, 0x10, 30, nullptr));
    EXPECT_TRUE(ddc().setVcp(kMute, 0x12, 40, nullptr));

    ASSERT_TRUE(waitUntil([&] { return refusals.all().size() == 2; }));
    EXPECT_EQ(refusals.all(), (std::vector<std::tuple<int, int, int>>{{kMute, 0x10, 30}, {kMute, 0x12, 40}}));
    EXPECT_FALSE(plugin().hasChannel(kMute));
    product().removeListener(VMK::kDataEventKind, VMK::kDdcPluginId, &refusals);
}

TEST_F(ConfigChangedTest, ADisplayThatWentIsForgotten)
{
    readIntoCache(kRight, 0x10);
    VMK::DispConfigChangedEventArgs change({{kLeft, kLeft}, {kMute, kMute}});
    fireDisplayEvent(change);
    VMK::VCPInfo entry;
    EXPECT_FALSE(plugin().cachedVcp(kRight, 0x10, entry));
    EXPECT_FALSE(plugin().hasChannel(kRight));
    EXPECT_FALSE(ddc().setVcp(kRight, 0x10, 30, nullptr));
    EXPECT_TRUE(plugin().hasChannel(kLeft));
}

TEST_F(LifecycleTest, OtherDisplayEventsLeaveValuesAndChannelsAlone)
{
    readIntoCache(kLeft, 0x10);
    VMK::DispSettingChangedEventArgs setting;
    fireDisplayEvent(setting);
    VMK::DataEventArgs other(L"control_disp_changed");
    fireDisplayEvent(other);
    EXPECT_EQ(plugin().getState(), VMK::kPluginRunning);
    VMK::VCPInfo entry;
    EXPECT_TRUE(plugin().cachedVcp(kLeft, 0x10, entry));
}

TEST_F(LifecycleTest, ChannelOperationsRunOnlyOnTheDdcThread)
{
    clearBusLog("left");
    int type = 0, maximum = 0, current = -1;
    EXPECT_FALSE(mccs().setVcp(kLeft, 0x10, 20));
    EXPECT_FALSE(mccs().getVcp(kLeft, 0x10, type, maximum, current));
    EXPECT_EQ(current, -1);
    EXPECT_TRUE(requests("left").empty());

    bool written = false, read = false, silentRead = true;
    onDdcThread([&] {
        written = mccs().setVcp(0, 0x10, 20); // 0: the current display
        read = mccs().getVcp(kLeft, 0x10, type, maximum, current);
        int unused = 0;
        silentRead = mccs().getVcp(kMute, 0x10, unused, unused, unused);
    });
    EXPECT_TRUE(written);
    EXPECT_TRUE(read);
    EXPECT_FALSE(silentRead);
    EXPECT_EQ(current, 20);
    EXPECT_EQ(maximum, 100);
    EXPECT_EQ(setVcpOf("left", 0x10), (std::vector<std::pair<int, int>>{{0x10, 20}}));
}

TEST_F(LifecycleTest, WithoutItsThreadAReadOrWriteAnswersFalseInsteadOfWaiting)
{
    plugin().shutdown();
    int type = 0, maximum = 0, current = 0;
    EXPECT_FALSE(ddc().getVcpSync(kLeft, 0x10, type, maximum, current));
    EXPECT_FALSE(ddc().setVcpSync(kLeft, 0x10, 30));
    EXPECT_FALSE(ddc().getVcp(kLeft, 0x10, type, maximum, current, nullptr));
    // The refused write left no trace.
    VMK::VCPInfo entry;
    EXPECT_FALSE(plugin().cachedVcp(kLeft, 0x10, entry));
    EXPECT_TRUE(vcpEvents.events().empty());
}

} // namespace
