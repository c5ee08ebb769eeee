// The DDC channel over the monitor-configuration back end and simulated monitors: pacing and
// waits read from the monitors' bus logs, the DDC/CI check, and where the capabilities come
// from.
#include "DdcMachine.h"
#include "support/MachineThread.h"
#include "support/WaitUntil.h"

#include <DdcChannel.h>
#include <IStorage.h>
#include <WmiBrightnessProbe.h>

#include <sim/Displays.h>
#include <sim/ddcci/DdcCiMonitors.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <list>

namespace {

using test::Request;
using VMK::DdcChannel;

std::wstring kMccsCapabilitiesWide()
{
    const std::string text = test::kMccsCapabilities;
    return std::wstring(text.begin(), text.end());
}

// Lets a test ask the panel test directly.
class ProbingChannel : public DdcChannel {
public:
    using DdcChannel::isInternalPanel;
};

class ChannelTest : public test::DdcTest {
protected:
    // Fast enough for seconds of polling, slow enough that a loaded host cannot blur a 100 ms
    // pause (one wall millisecond is ten machine milliseconds).
    explicit ChannelTest(double speed = 10.0, std::string description = test::ddcDeskDescription())
        : DdcTest(speed, std::move(description))
    {
        installVistaBackEnd();
    }

    // The time of the transaction that ended the last Get VCP before `index`: its reply's read.
    uint64_t lastReadBefore(const std::string& monitor, uint64_t beforeMs)
    {
        uint64_t last = 0;
        for (const sim::I2cTransaction& transaction : transactions(monitor))
            if (transaction.direction == sim::I2cTransaction::Direction::Read && transaction.timeUs / 1000 < beforeMs)
                last = transaction.timeUs / 1000;
        return last;
    }

    sim::DdcCiResponder& responder(const std::string& monitor)
    {
        return *machine().component<sim::DdcCiMonitors>().responder(monitor);
    }
};

// On stepped time, so that the pauses measured are the channel's own, however long a loaded
// host takes to run it (at real speed the bus logs a request a little after the monitor took it,
// by as long as the host took in between).
class PacingTest : public ChannelTest {
protected:
    PacingTest() : ChannelTest(1.0) { clock().setStepped(true); }
    ~PacingTest() override { clock().setStepped(false); }
};

TEST_F(PacingTest, ReadsAreAHundredMillisecondsApartCountedFromTheEndOfTheLastOne)
{
    DdcChannel channel(&product(), test::kMccs);
    Sleep(300);
    bus("mccs").clearLog();
    int type = 0, maximum = 0, current = 0;
    ASSERT_TRUE(channel.getVcp(0x10, type, maximum, current));
    EXPECT_EQ(current, 75);
    ASSERT_TRUE(channel.getVcp(0x12, type, maximum, current));
    EXPECT_EQ(current, 50);

    const auto reads = requests("mccs");
    ASSERT_EQ(reads.size(), 2u);
    // The first read ends with the back end's 80 ms of rest after its reply; the second starts
    // 100 ms after that end, so 180 ms after the reply. Counted from the start, the pause would
    // already have passed.
    const uint64_t firstReply = lastReadBefore("mccs", reads[1].timeMs);
    EXPECT_EQ(reads[1].timeMs - firstReply, 180u);

    // After 250 ms of quiet nothing more is owed.
    Sleep(250);
    const uint64_t asked = clock().nowMs();
    ASSERT_TRUE(channel.getVcp(0x10, type, maximum, current));
    const auto later = requests("mccs");
    ASSERT_EQ(later.size(), 3u);
    EXPECT_EQ(later[2].timeMs, asked) << "sent at once";
}

TEST_F(ChannelTest, OnlyTheLowSixteenBitsOfAValueTravel)
{
    DdcChannel channel(&product(), test::kMccs);
    bus("mccs").clearLog();
    channel.setVcp(0x10, 0x12345);
    const auto writes = requests("mccs");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].opcode, 0x03);
    EXPECT_EQ(writes[0].data, (std::vector<uint8_t>{0x10, 0x23, 0x45}));
}

TEST_F(PacingTest, AfterAFactoryResetTheNextTransactionWaitsUntilTheMonitorAnswersItsVersion)
{
    DdcChannel channel(&product(), test::kMccs);
    Sleep(200);
    bus("mccs").clearLog();
    const uint64_t before = clock().nowMs();
    ASSERT_TRUE(channel.setVcp(0x04, 1));
    const uint64_t written = clock().nowMs();
    // The reset's wait falls on the next transaction, not on the write itself.
    EXPECT_LT(written - before, 1000u);

    int type = 0, maximum = 0, current = 0;
    ASSERT_TRUE(channel.getVcp(0x10, type, maximum, current));

    const auto all = requests("mccs");
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all.front().opcode, 0x03);
    const auto polls = test::DdcTest::getVcpOf(all, 0xDF);
    // The monitor takes 2000 ms after a reset; it is asked until it answers, every 100 ms
    // plus the back end's rest.
    ASSERT_GE(polls.size(), 2u);
    EXPECT_LE(polls.size(), 100u);
    for (size_t i = 0; i + 1 < polls.size(); ++i) {
        EXPECT_FALSE(polls[i].acknowledged) << i;
        EXPECT_GE(polls[i + 1].timeMs - polls[i].timeMs, 100u) << i;
    }
    EXPECT_TRUE(polls.back().acknowledged);
    EXPECT_GE(polls.back().timeMs - all.front().timeMs, 2000u);
    // The read it waited for is the next request after the answered poll.
    EXPECT_EQ(all.back().opcode, 0x01);
    EXPECT_EQ(all.back().data, std::vector<uint8_t>{0x10});
    EXPECT_EQ(all.size(), polls.size() + 2);
}

class SilentMonitorTest : public ChannelTest {
protected:
    SilentMonitorTest() : ChannelTest(kFast) {}
};

TEST_F(SilentMonitorTest, AMonitorThatNeverComesBackIsAskedAHundredTimes)
{
    DdcChannel channel(&product(), test::kMccs);
    ASSERT_TRUE(channel.setVcp(0x60, 0x03));
    machine().component<sim::DdcCiMonitors>().detach("mccs");
    bus("mccs").clearLog();

    int type = 0, maximum = 0, current = 0;
    EXPECT_FALSE(channel.getVcp(0x10, type, maximum, current));
    const auto all = requests("mccs");
    EXPECT_EQ(test::DdcTest::getVcpOf(all, 0xDF).size(), 100u);
    EXPECT_EQ(test::DdcTest::getVcpOf(all, 0x10).size(), 1u);
    EXPECT_EQ(all.size(), 101u);
}

// On a stepped clock the read's own waits hold machine time for the test's look: the pause is
// asked while the transaction is surely on its way, however slowly the host runs either thread.
class SteppedChannelTest : public ChannelTest {
protected:
    SteppedChannelTest() { clock().setStepped(true); }
};

TEST_F(SteppedChannelTest, APauseAskedForDuringATransactionIsNotLost)
{
    DdcChannel channel(&product(), test::kMccs);
    Sleep(200);
    bus("mccs").clearLog();
    int type = 0, maximum = 0, current = 0;
    test::MachineThread ddcThread([&] { channel.getVcp(0x10, type, maximum, current); });
    ASSERT_TRUE(test::waitUntil([&] { return !test::DdcTest::getVcpOf(requests("mccs"), 0x10).empty(); }));
    const uint64_t asked = clock().nowMs();
    channel.setDelay(1200);
    ASSERT_TRUE(ddcThread.join());
    // The reply was read after the pause was asked for: it came during the transaction.
    EXPECT_GT(lastReadBefore("mccs", clock().nowMs() + 1), asked);

    int again = 0;
    ASSERT_TRUE(channel.getVcp(0x12, type, maximum, again));
    const auto reads = test::DdcTest::getVcpOf(requests("mccs"), 0x12);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_GE(reads[0].timeMs - asked, 1200u);
}

TEST_F(ChannelTest, DdcCiIsAnMccsVersionFromOneToThree)
{
    test::NativeSwitch nativeSwitch;
    product().ddcPlugin = &nativeSwitch;

    DdcChannel mccs(&product(), test::kMccs);
    EXPECT_TRUE(mccs.getVcpValues(0xDF, nullptr));
    EXPECT_EQ(mccs.mccsVersion(), 0x0201);
    EXPECT_EQ(test::DdcTest::getVcpOf(requests("mccs"), 0xDF).size(), 1u); // the check's read alone
    EXPECT_EQ(nativeSwitch.switches, 0);

    // Version 4.0 is no MCCS this program knows: three tries, a restart of the back end, one
    // more; then the external display is tried through the display SDK's back end, alone, and
    // its check runs again, once. The back end's restarts ask no display anything.
    bus("future").clearLog();
    bus("mccs").clearLog();
    DdcChannel future(&product(), test::kFuture);
    EXPECT_FALSE(future.getVcpValues(0xDF, nullptr));
    EXPECT_FALSE(future.getVcpValues(0x10, nullptr));
    EXPECT_EQ(future.mccsVersion(), 0);
    const auto futureRequests = requests("future");
    EXPECT_EQ(test::DdcTest::getVcpOf(futureRequests, 0xDF).size(), 4u + 4u);
    EXPECT_EQ(futureRequests.size(), 8u); // no capabilities are read
    EXPECT_EQ(nativeSwitch.switches, 1);
    // It answers nothing there either: it goes back beside the others, who never left.
    EXPECT_TRUE(nativeSwitch.routed.empty());
    EXPECT_TRUE(requests("mccs").empty());

    // Each external display without DDC/CI has its own try.
    bus("mute").clearLog();
    DdcChannel mute(&product(), test::kMute);
    EXPECT_FALSE(mute.getVcpValues(0xDF, nullptr));
    EXPECT_EQ(test::DdcTest::getVcpOf(requests("mute"), 0xDF).size(), 4u + 4u);
    EXPECT_EQ(nativeSwitch.switches, 2);
}

TEST_F(ChannelTest, WithoutABackEndSwitchAFailedCheckIsTheAnswer)
{
    bus("mute").clearLog();
    DdcChannel mute(&product(), test::kMute);
    EXPECT_FALSE(mute.getVcpValues(0xDF, nullptr));
    EXPECT_EQ(test::DdcTest::getVcpOf(requests("mute"), 0xDF).size(), 4u);
}

class LaptopChannelTest : public ChannelTest {
protected:
    LaptopChannelTest() : ChannelTest(10.0, test::laptopDescription()) {}
};

// The channels ask WMI once per process: after another test of this program in the same process
// (the program run without CTest) the answer would be that of another machine, so this test
// runs in a process of its own.
TEST_F(LaptopChannelTest, ABuiltInPanelKnownToWmiKeepsTheBackEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            test::NativeSwitch nativeSwitch;
            product().ddcPlugin = &nativeSwitch;

            DdcChannel panel(&product(), test::kPanel);
            const bool panelRead = panel.getVcpValues(0xDF, nullptr);
            const int switchesAfterPanel = nativeSwitch.switches;

            DdcChannel external(&product(), test::kLaptopExternal);
            const bool externalRead = external.getVcpValues(0xDF, nullptr);
            std::fprintf(stderr, "panel read %d, switches %d; external read %d, switches %d\n", panelRead,
                         switchesAfterPanel, externalRead, nativeSwitch.switches);
            // Out at once, past the exit handlers and static destructors, which would free the
            // machine under the product's threads still running (a window's message loop).
            std::error_code ignored;
            std::filesystem::remove_all(machine().root(), ignored);
            std::fflush(stderr);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "panel read 0, switches 0; external read 0, switches 1");
}

TEST_F(LaptopChannelTest, APanelIsKnownByItsOutputOrByWmiNamingItsPnpId)
{
    struct Case {
        std::int32_t outputTechnology;
        const wchar_t* pnpId;
        bool internal;
    };
    const Case cases[] = {
        {-1, L"LGD0540", true},
        {-1, L"AOC2270", false},
        {-1, L"LGD", false},
        {static_cast<std::int32_t>(DISPLAYCONFIG_OUTPUT_TECHNOLOGY_HDMI), L"LGD0540", true},
        {static_cast<std::int32_t>(DISPLAYCONFIG_OUTPUT_TECHNOLOGY_INTERNAL), L"AOC2270", true},
        {static_cast<std::int32_t>(DISPLAYCONFIG_OUTPUT_TECHNOLOGY_LVDS), L"AOC2270", true},
        {static_cast<std::int32_t>(DISPLAYCONFIG_OUTPUT_TECHNOLOGY_DISPLAYPORT_EMBEDDED), L"", true},
        {static_cast<std::int32_t>(DISPLAYCONFIG_OUTPUT_TECHNOLOGY_UDI_EMBEDDED), L"", true},
        {static_cast<std::int32_t>(DISPLAYCONFIG_OUTPUT_TECHNOLOGY_DISPLAYPORT_EXTERNAL), L"AOC2270", false},
    };
    VMK::WmiBrightnessProbe probe;
    for (const Case& c : cases) {
        VMK::DisplayInfo record;
        record.outputTechnology = c.outputTechnology;
        record.pnpId = c.pnpId;
        EXPECT_EQ(ProbingChannel::isInternalPanel(record, probe), c.internal) << c.outputTechnology << " " << c.pnpId;
    }

    // WMI is asked once: the panel's name stays known after the panel went.
    const std::wstring first = probe.instanceName();
    EXPECT_NE(first.find(L"\\LGD0540\\"), std::wstring::npos) << first;
    machine().component<sim::Displays>().unplug(L"panel");
    EXPECT_EQ(probe.instanceName(), first);
    VMK::WmiBrightnessProbe fresh;
    EXPECT_EQ(fresh.instanceName(), VMK::WmiBrightnessProbe::kUnknown);
}

TEST_F(ChannelTest, CapabilitiesReadFromTheMonitorAreStoredAndUsedNextTime)
{
    const auto capabilityRequests = [&] {
        size_t count = 0;
        for (const Request& request : requests("mccs"))
            count += request.opcode == 0xF3;
        return count;
    };
    {
        DdcChannel channel(&product(), test::kMccs);
        std::wstring model;
        EXPECT_EQ(channel.getCapabilityModel(model), L"P2414H");
        EXPECT_EQ(model, L"P2414H");
        std::list<int> values{99};
        EXPECT_TRUE(channel.getVcpValues(0x14, &values));
        EXPECT_EQ(values, (std::list<int>{5, 8, 0x0B, 0x0C}));
        EXPECT_TRUE(channel.getVcpValues(0x10, &values));
        EXPECT_TRUE(values.empty());
        values = {99};
        EXPECT_FALSE(channel.getVcpValues(0x16, &values));
        EXPECT_EQ(values, std::list<int>{99});
        EXPECT_TRUE(channel.hasVcpValue(0x60, 0x03));
        EXPECT_FALSE(channel.hasVcpValue(0x60, 0x11));
        EXPECT_GT(capabilityRequests(), 0u);
    }
    EXPECT_EQ(storedCapabilities(test::kMccs), kMccsCapabilitiesWide());

    // A stored string is used as it stands; the monitor is not asked.
    ASSERT_TRUE(product().setString(VMK::IStorage::kUserScope, L"capstring", L"(model(CACHED)vcp(10 DF))",
                                    capabilitiesKey(test::kMccs).c_str()));
    bus("mccs").clearLog();
    DdcChannel cached(&product(), test::kMccs);
    std::wstring model;
    EXPECT_EQ(cached.getCapabilityModel(model), L"CACHED");
    EXPECT_TRUE(cached.getVcpValues(0x10, nullptr));
    EXPECT_FALSE(cached.getVcpValues(0x14, nullptr));
    EXPECT_EQ(capabilityRequests(), 0u);
}

TEST_F(ChannelTest, AStoredStringThatListsNothingIsReadAgainFromTheMonitor)
{
    for (const wchar_t* stored : {L"", L"(prot(monitor)type(LCD)model(X))"}) {
        ASSERT_TRUE(product().setString(VMK::IStorage::kUserScope, L"capstring", stored,
                                        capabilitiesKey(test::kMccs).c_str()));
        DdcChannel channel(&product(), test::kMccs);
        EXPECT_TRUE(channel.getVcpValues(0xDF, nullptr)) << stored;
        std::wstring model;
        EXPECT_EQ(channel.getCapabilityModel(model), L"P2414H") << stored;
        EXPECT_EQ(storedCapabilities(test::kMccs), kMccsCapabilitiesWide()) << stored;
    }
}

TEST_F(ChannelTest, AGarbledCapabilitiesReplyIsNotStored)
{
    sim::DdcCiFaults faults;
    faults.capabilitiesTruncatedAt = 20; // "(prot(monitor)type(L"
    responder("mccs").setFaults(faults);
    {
        // Its brightness still answers: the display speaks DDC/CI, with nothing else listed.
        DdcChannel garbled(&product(), test::kMccs);
        EXPECT_TRUE(garbled.getVcpValues(0xDF, nullptr));
        EXPECT_TRUE(garbled.getVcpValues(0x10, nullptr));
        EXPECT_FALSE(garbled.getVcpValues(0x12, nullptr));
        EXPECT_EQ(storedCapabilities(test::kMccs), L"<none>");
        size_t attempts = 0;
        for (const Request& request : requests("mccs"))
            attempts += request.opcode == 0xF3 && request.data == std::vector<uint8_t>{0, 0};
        // Each attempt reads the string once, with no read for its length first.
        EXPECT_EQ(attempts, 1u * DdcChannel::kCapabilitiesAttempts);
    }

    // The monitor mended, the next channel reads, uses and stores its capabilities.
    responder("mccs").setFaults({});
    DdcChannel mended(&product(), test::kMccs);
    EXPECT_TRUE(mended.getVcpValues(0xDF, nullptr));
    EXPECT_EQ(storedCapabilities(test::kMccs), kMccsCapabilitiesWide());
}

// Without a capabilities string its brightness proves DDC/CI: any value from 0 to its maximum,
// the maximum itself included.
TEST_F(ChannelTest, ABrightnessAtItsMaximumProvesDdcCi)
{
    sim::DdcCiFaults faults;
    faults.capabilitiesTruncatedAt = 20;
    responder("mccs").setFaults(faults);
    for (const uint16_t brightness : {0, 100}) {
        ASSERT_TRUE(responder("mccs").userSetValue(0x10, brightness));
        DdcChannel channel(&product(), test::kMccs);
        EXPECT_TRUE(channel.getVcpValues(0x10, nullptr)) << brightness;
    }
}

} // namespace
