// The base DDC/CI plug-in in the program's product: channels per active display, its plug-in
// events, "ConfigChanged" and the calls it refuses meanwhile, IMccs on the DDC thread only.
#include "DdcPluginFixture.h"

#include <DdcSupportEventArgs.h>
#include <DispConfigChangedEventArgs.h>
#include <DispSettingChangedEventArgs.h>

#include <list>
#include <mutex>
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

TEST_F(ConfigChangedTest, DropsTheValuesAndRefusesEverythingUntilOneEnumerationFiveSecondsLater)
{
    readIntoCache(kLeft, 0x10);
    clearBusLog("left");
    pluginStates.clear();

    VMK::DispConfigChangedEventArgs first({{kLeft, kLeft}, {kRight, kRight}, {kMute, kMute}});
    const uint64_t firstAt = clock().nowMs();
    fireDisplayEvent(first);
    EXPECT_EQ(plugin().getState(), VMK::kPluginStarting);
    VMK::VCPInfo entry;
    EXPECT_FALSE(plugin().cachedVcp(kLeft, 0x10, entry));

    // A second change within the delay joins the pending enumeration.
    Sleep(2000);
    VMK::DispConfigChangedEventArgs second({{kLeft, kLeft}, {kRight, kRight}, {kMute, kMute}});
    fireDisplayEvent(second);

    int type = 0, maximum = 0, current = 0;
    std::list<int> codes{0x10};
    std::list<int> noCodes;
    std::list<int> displays{kLeft, kRight};
    std::list<int> values;
    std::wstring model;
    EXPECT_FALSE(ddc().setVcp(kLeft, 0x10, 40, nullptr));
    EXPECT_FALSE(ddc().setVcpSync(kLeft, 0x10, 40));
    EXPECT_FALSE(ddc().getVcp(kLeft, 0x10, type, maximum, current, nullptr));
    EXPECT_FALSE(ddc().getVcpSync(kLeft, 0x10, type, maximum, current));
    EXPECT_FALSE(ddc().queryVcp(kLeft, 0x10, type, maximum, current));
    EXPECT_FALSE(ddc().getVcpValues(kLeft, 0x14, values));
    EXPECT_FALSE(ddc().hasVcpValue(kLeft, 0x14, 5));
    EXPECT_FALSE(ddc().refresh(kLeft, codes));
    EXPECT_FALSE(ddc().reset(kLeft, noCodes));
    EXPECT_FALSE(ddc().stepVcp(0x10, 5, displays));
    EXPECT_FALSE(ddc().stepVcpScaled(0x10, kLeft, 5, displays));
    EXPECT_FALSE(ddc().setVcpAll(0x10, 30, displays));
    EXPECT_FALSE(ddc().getVcpAll(0x10, displays));
    EXPECT_FALSE(ddc().resetAll(0x08, displays));
    EXPECT_FALSE(ddc().getCapabilityModel(kLeft, model));
    EXPECT_FALSE(ddc().isDdcThread(kLeft));

    ASSERT_TRUE(waitUntil([this] { return plugin().getState() == VMK::kPluginRunning; }));
    // Long enough for a second enumeration to have followed, had the second change queued one.
    Sleep(6000);
    // One enumeration, begun once the first change had settled: it reads the firmware level once.
    const auto firmwareReads = getVcpOf("left", 0xC9);
    ASSERT_EQ(firmwareReads.size(), 1u);
    EXPECT_GE(firmwareReads[0].timeMs - firstAt, 5000u);
    EXPECT_TRUE(setVcpOf("left", 0x10).empty());
    EXPECT_EQ(pluginStates.states(), (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(monitor("left").feature(0x10)->current, 75);
    EXPECT_TRUE(ddc().getVcpSync(kLeft, 0x10, type, maximum, current));
}

TEST_F(ConfigChangedTest, TheMonitorsAreAskedAgainFiveSecondsAfterAConfigurationChange)
{
    clearBusLog("left");
    VMK::DispConfigChangedEventArgs change({{kLeft, kLeft}, {kRight, kRight}, {kMute, kMute}});
    const uint64_t changedAt = clock().nowMs();
    fireDisplayEvent(change);
    ASSERT_TRUE(waitUntil([this] { return !requests("left").empty(); }));
    // The first request of the new enumeration: the back end's probe of the MCCS version,
    // 80 ms after the enumeration began.
    const uint64_t askedAfter = requests("left").front().timeMs - changedAt;
    EXPECT_GE(askedAfter, 5000u);
    EXPECT_LT(askedAfter, 5800u);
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
