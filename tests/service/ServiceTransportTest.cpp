// How the client reaches the service: the frame and its scramble, the retries and their pacing
// on the machine clock, the service control manager before a generic request, and the replies
// it refuses.
#include "ServiceFixture.h"

#include <FrameworkTrace.h>
#include <ServiceFrame.h>

#include <sim/DebugOutput.h>
#include <sim/HeldKeys.h>
#include <sim/MousePointer.h>
#include <sim/NamedPipes.h>

#include <algorithm>
#include <array>

namespace {

using Pipe = sim::CompanionService::Pipe;
using Reply = sim::CompanionService::Reply;

// Runs against the companion machine unless a subclass passes another description; plugin,
// requests(), service() and services() come from the base fixture.
class ServiceTransportTest : public test::ServiceClientTest {
protected:
    explicit ServiceTransportTest(std::string description = test::companionMachine())
        : ServiceClientTest(std::move(description))
    {
    }

    // The machine times (µs) the service received its requests at.
    std::vector<uint64_t> arrivals()
    {
        // The times are in the order the service logged the requests, which the pacing checks
        // below rely on.
        std::vector<uint64_t> times;
        for (const auto& request : requests())
            times.push_back(request.timeUs);
        return times;
    }
};

TEST(ServiceFrameTest, AKnownRecordFramesWithItsSumAndBothSidesScrambleAlike)
{
    VMK::ServiceRequest request(17);
    request.setInt(12, 77);
    // ServiceRequest(17) and setInt(12, 77) show up in the frame as 0x11 and 0x4D; everything from
    // byte 13 to byte 526 stays zero, and the last of the 528 bytes is the sum.
    const auto frame = VMK::ServiceFrame::frame(request);
    const uint8_t head[] = {0x00, 0x02, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x4D, 0x00};
    EXPECT_TRUE(std::equal(std::begin(head), std::end(head), frame.begin()));
    EXPECT_TRUE(std::all_of(frame.begin() + 13, frame.begin() + 527, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(frame[527], 0x60); // 0x02 + 0x11 + 0x4D

    // The scramble's test vector: zeros at 0 to 7 and at 527.
    const uint8_t vector[] = {0x3C, 0xD9, 0x76, 0x13, 0xB0, 0x4D, 0xEA, 0x87};
    // The client's scramble and the simulated service's scramble must give identical bytes from
    // identical input, or neither side could read the other's frames.
    std::array<uint8_t, 528> client{}, service{};
    VMK::ServiceFrame::scramble(client.data(), client.size());
    sim::CompanionService::scramble(service.data(), service.size());
    EXPECT_TRUE(std::equal(std::begin(vector), std::end(vector), client.begin()));
    EXPECT_EQ(client[527], 0x6D);
    EXPECT_EQ(client, service);
    // Scrambling the scrambled buffer once more returns it to all zeros, so one routine serves
    // both to scramble and to unscramble.
    VMK::ServiceFrame::scramble(client.data(), client.size());
    EXPECT_TRUE(std::all_of(client.begin(), client.end(), [](uint8_t b) { return b == 0; }));
}

TEST_F(ServiceTransportTest, ARecordOfAnotherSizeIsRefusedWithoutTraffic)
{
    VMK::ServiceRequest request(17);
    request.setInt(0, 500);
    // Each of the three send paths refuses this record before connecting to anything, which the
    // empty request and control logs confirm.
    EXPECT_FALSE(plugin.sendOnChannelA(request));
    EXPECT_FALSE(plugin.sendOnChannelB(request));
    EXPECT_FALSE(plugin.sendGeneric(request));
    EXPECT_TRUE(requests().empty());
    EXPECT_TRUE(services().controls(L"TAVOMonovueService").empty());
    EXPECT_EQ(plugin.channelAPipe(), L"\\\\.\\pipe\\TAVOMonovue_DesktopPartition_Service_1");
}

TEST_F(ServiceTransportTest, AResultOtherThanOneFailsOnceAndLeavesTheOutputAlone)
{
    // ResultTwo is a well-formed reply whose result is not one: each call fails after exactly one
    // request, and getValue keeps its output at 5.
    service().setReply(Reply::ResultTwo);
    int value = 5;
    EXPECT_FALSE(plugin.getValue(value));
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(plugin.sendValue17(1));
    EXPECT_EQ(requests().size(), 2u); // a reply that came is not tried again
}

TEST_F(ServiceTransportTest, AWrongSumIsTriedThreeTimesOnChannelAAndFiveOnTheGenericPipe)
{
    // A bad sum counts as a failed try: sendValue17 uses channel A three times, with at least
    // 100,000 µs between tries on the machine clock.
    service().setReply(Reply::BadChecksum);
    EXPECT_FALSE(plugin.sendValue17(1));
    auto times = arrivals();
    ASSERT_EQ(times.size(), 3u);
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 100'000u);

    int value = 5;
    EXPECT_FALSE(plugin.getValue(value));
    EXPECT_EQ(value, 5);
    times = arrivals();
    // The generic pipe tries five times, so the total rises from 3 to 8. Pacing is checked only
    // from index 4, because the gap between requests 2 and 3 falls between the two calls.
    ASSERT_EQ(times.size(), 8u);
    for (size_t i = 4; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 100'000u);
    for (size_t i = 3; i < times.size(); ++i)
        EXPECT_EQ(requests()[i].pipe, Pipe::Generic);
}

TEST_F(ServiceTransportTest, RepliesShorterThanAFrameOrUnprotectedAreRefused)
{
    // Empty, short and unprotected replies each use all five generic tries: 3 × 5 = 15 requests.
    for (Reply reply : {Reply::Empty, Reply::Short, Reply::Unprotected}) {
        service().setReply(reply);
        int value = 5;
        EXPECT_FALSE(plugin.getValue(value)) << int(reply);
        EXPECT_EQ(value, 5);
    }
    EXPECT_EQ(requests().size(), 15u);
}

TEST_F(ServiceTransportTest, TheGenericChannelSendsControlCode150First)
{
    int value = 0;
    // The service answers command 7 with 64. Before sending the generic request, the client sends
    // control code 150 through the service control manager, and it does so no later than the first
    // request arrives.
    service().setAnswer(7, {64});
    ASSERT_TRUE(plugin.getValue(value));
    EXPECT_EQ(value, 64);
    const auto controls = services().controls(L"TAVOMonovueService");
    ASSERT_EQ(controls.size(), 1u);
    EXPECT_EQ(controls[0].code, 150u);
    EXPECT_LE(controls[0].timeUs, requests().front().timeUs);
}

TEST_F(ServiceTransportTest, WithoutAManagerTheGenericRequestsStillRun)
{
    // When the manager refuses the client, no control code goes out, but all five generic tries
    // still run.
    services().setManagerRefused(true);
    service().setReply(Reply::BadChecksum);
    int value = 5;
    EXPECT_FALSE(plugin.getValue(value));
    EXPECT_EQ(requests().size(), 5u);
    EXPECT_TRUE(services().controls(L"TAVOMonovueService").empty());
}

TEST_F(ServiceTransportTest, AListCountFromTheServiceIsHeldToWhatTheRecordCarries)
{
    // The service claims 1000 values while the record holds only 124, so the list is cut to 124
    // and starts at 7. A negative count such as -3 gives an empty list, and the 99 already in the
    // list is replaced, not kept.
    std::list<int> values{99};
    service().setAnswer(8, {1000, 7, 8});
    ASSERT_TRUE(plugin.getValueList(values));
    ASSERT_EQ(values.size(), 124u);
    EXPECT_EQ(values.front(), 7);
    service().setAnswer(8, {-3});
    ASSERT_TRUE(plugin.getValueList(values));
    EXPECT_TRUE(values.empty());
}

TEST_F(ServiceTransportTest, KeyStateAndHitTestsComeBackInTheResultField)
{
    auto& keys = machine().component<sim::HeldKeys>();
    keys.press(VK_LBUTTON);
    short state = 0;
    ASSERT_TRUE(plugin.getAsyncKeyState(VK_LBUTTON, state));
    // The key state comes back in the result field: 0x8001 while the button is held, and 0 once it
    // is released, even though state was preset to 7.
    EXPECT_EQ(static_cast<USHORT>(state), 0x8001);
    keys.release(VK_LBUTTON);
    state = 7;
    ASSERT_TRUE(plugin.getAsyncKeyState(VK_LBUTTON, state));
    EXPECT_EQ(state, 0); // the button is up

    const HWND window = test::programWindow();
    int hit = 0;
    // Hit tests use the simulated program window's geometry: 300, 115 falls on its caption and a
    // cursor at 103, 250 on its left edge.
    ASSERT_TRUE(plugin.hitTest(window, 300, 115, hit));
    EXPECT_EQ(hit, HTCAPTION);
    machine().component<sim::MousePointer>().moveTo(103, 250);
    ASSERT_TRUE(plugin.hitTestAtCursor(window, hit));
    EXPECT_EQ(hit, HTLEFT);
}

TEST_F(ServiceTransportTest, AServiceThatNeverAnswersIsGivenUpOnAfterFifteenSecondsATry)
{
    service().setReply(Reply::Never);
    const uint64_t before = clock().nowMs();
    EXPECT_FALSE(plugin.sendValue17(1));
    const uint64_t took = clock().nowMs() - before;
    // Each try waits 15 s for a reply that never comes: 3 × 15,000 ms plus 2 pauses of 100 ms
    // gives at least 45,200 ms on the machine clock.
    EXPECT_GE(took, 3 * 15000u + 2 * 100u);
    EXPECT_EQ(requests().size(), 3u);
}

class StoppedServiceTest : public ServiceTransportTest {
protected:
    // companionMachine(false) installs the service but leaves it stopped.
    StoppedServiceTest() : ServiceTransportTest(test::companionMachine(false)) {}
};

TEST_F(StoppedServiceTest, AnInstalledServiceThatDoesNotRunTakesNoControlCodeAndNoRequest)
{
    EXPECT_TRUE(plugin.isServiceInstalled());
    int value = 5;
    EXPECT_FALSE(plugin.getValue(value));
    EXPECT_TRUE(services().controls(L"TAVOMonovueService").empty());
    EXPECT_TRUE(requests().empty());
    EXPECT_FALSE(plugin.isHelperWindowPresent());
}

class MissingServiceTest : public test::ServiceClientTest {
protected:
    // The default machine has no companion service installed at all.
    MissingServiceTest() : ServiceClientTest(sim::defaultMachineDescription()) {}
};

TEST_F(MissingServiceTest, AMissingServiceGetsNothingSent)
{
    // Trace level 3 lets the client's failure to open the service manager reach the debug output,
    // which the last check searches for.
    SetTraceLevel(3);
    auto watching = std::make_shared<test::WatchingPipe>();
    // A watcher on the generic pipe's name proves that nothing is sent when the service is
    // missing.
    machine().component<sim::NamedPipes>().add(L"TAVOMonovue_REQ_GENERIC_Service", watching);
    EXPECT_FALSE(plugin.isServiceInstalled());
    int value = 5;
    EXPECT_FALSE(plugin.getValue(value));
    EXPECT_EQ(watching->calls, 0);
    const auto lines = machine().debugOutput().lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::wstring& line) { return line.find(L"Failed to open services") == 0; }));
}

} // namespace
