// The base DDC/CI plug-in's value operations on simulated monitors: cached answers and the events
// that follow, steps and their clamps, resets and refreshes, and what happens when a monitor
// does not answer or does not take a value.
#include "DdcPluginFixture.h"

#include <DdcBatchWriteJob.h>
#include <DdcReadResult.h>
#include <DdcWriteJob.h>

#include "kernel/CriticalSection.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <list>
#include <ostream>

namespace {

using test::kLeft;
using test::kMute;
using test::kRight;
using Writes = std::vector<std::pair<int, int>>;

class ValueTest : public test::DdcPluginTest {
protected:
    ValueTest() : DdcPluginTest(test::ddcPluginDeskDescription(), kFast, test::baseDdcBuilders())
    {
        // Stepped: the enumeration's reads of the monitors' capabilities pass at once.
        clock().setStepped(true);
        startProduct();
    }

    int cached(int display, int code)
    {
        VMK::VCPInfo entry;
        return plugin().cachedVcp(display, code, entry) ? entry.current : -1;
    }
};

TEST_F(ValueTest, AReadOfAValueNeverReadAnswersZerosAtOnceAndTheValueFollowsAsAnEvent)
{
    int type = -1, maximum = -1, current = -1;
    std::shared_ptr<VMK::WorkOperation> token;
    ASSERT_TRUE(ddc().getVcp(0, 0x10, type, maximum, current, &token));
    EXPECT_EQ(type, 0);
    EXPECT_EQ(maximum, 0);
    EXPECT_EQ(current, 0);
    ASSERT_TRUE(token);
    token->wait(-1);

    const auto events = vcpEvents.events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key, L"vcp16");
    EXPECT_EQ(events[0].display, kLeft);
    EXPECT_EQ(events[0].maximum, 100);
    EXPECT_EQ(events[0].current, 75);

    // Read again: the same value is no news.
    ASSERT_TRUE(ddc().getVcpSync(kLeft, 0x10, type, maximum, current));
    EXPECT_EQ(current, 75);
    EXPECT_EQ(vcpEvents.events().size(), 1u);
}

TEST_F(ValueTest, AQueryReadsOnlyWhatTheCapabilitiesList)
{
    clearBusLog("left");
    int type = 0, maximum = 0, current = 0;
    // VCP 0x16 exists in the monitor but its capabilities do not list it.
    EXPECT_FALSE(ddc().queryVcp(kLeft, 0x16, type, maximum, current));
    EXPECT_TRUE(requests("left").empty());

    // A listed code is read; on the DDC thread the answer is the value just read.
    bool answered = false;
    onDdcThread([&] { answered = ddc().queryVcp(kLeft, 0x12, type, maximum, current); });
    EXPECT_TRUE(answered);
    EXPECT_EQ(current, 50);
    EXPECT_EQ(getVcpOf("left", 0x12).size(), 1u);

    // Once read, the cache answers without I/O.
    clearBusLog("left");
    current = 0;
    EXPECT_TRUE(ddc().queryVcp(kLeft, 0x12, type, maximum, current));
    EXPECT_EQ(current, 50);
    EXPECT_TRUE(requests("left").empty());
}

TEST_F(ValueTest, AWritePublishesAtOnceAndOnlyWhenTheValueChanges)
{
    readIntoCache(kLeft, 0x10);
    vcpEvents.clear();
    EXPECT_TRUE(ddc().setVcpSync(0, 0x10, 75));
    EXPECT_TRUE(vcpEvents.events().empty());
    EXPECT_TRUE(ddc().setVcpSync(0, 0x10, 60));
    EXPECT_EQ(vcpEvents.events(L"vcp16").size(), 1u);
    EXPECT_EQ(monitor("left").feature(0x10)->current, 60);

    // Restoring factory defaults is an action: announced every time.
    vcpEvents.clear();
    std::list<int> codes;
    EXPECT_TRUE(ddc().reset(kLeft, codes));
    EXPECT_TRUE(ddc().reset(kLeft, codes));
    EXPECT_EQ(vcpEvents.events(L"vcp4").size(), 2u);
}

TEST_F(ValueTest, AReadQueuedBeforeAWriteCannotUndoTheWrite)
{
    readIntoCache(kLeft, 0x10);
    vcpEvents.clear();
    auto hold = holdDdcThread();
    int type = 0, maximum = 0, current = 0;
    std::shared_ptr<VMK::WorkOperation> read;
    ASSERT_TRUE(ddc().getVcp(kLeft, 0x10, type, maximum, current, &read));
    ASSERT_TRUE(ddc().setVcp(kLeft, 0x10, 30, nullptr));
    hold->release();
    drainDdcThread();

    EXPECT_EQ(monitor("left").feature(0x10)->current, 30);
    EXPECT_EQ(cached(kLeft, 0x10), 30);
    const auto events = vcpEvents.events(L"vcp16");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].current, 30);
}

// Writes go ahead of queued reads, but a read numbered after a write may reach the monitor
// before the write is even queued: the writer stops between the two. Its answer is the value
// from before the write; taken as the monitor's, it would be shown over the write, and a
// read-back would send the write a second time.
TEST_F(ValueTest, AReadThatReachesTheMonitorBeforeAWriteOnItsWayIsNeitherShownNorSendsItAgain)
{
    for (const bool readBack : {false, true}) {
        // The writer stops at the first, second or third lock it lets go of once the cache holds
        // the new value: numbered, and not queued yet (or queued already, which must not matter).
        for (int gap = 1; gap <= 3; ++gap) {
            SCOPED_TRACE(std::string(readBack ? "the read-back of the write before" : "a read asked for") +
                         " at release " + std::to_string(gap));
            ASSERT_TRUE(ddc().setVcpSync(kLeft, 0x10, 75));
            readIntoCache(kLeft, 0x10);
            if (readBack)
                ASSERT_TRUE(ddc().setVcpSync(kLeft, 0x10, 40));
            drainDdcThread();
            clearBusLog("left");
            vcpEvents.clear();
            int releases = 0;
            win32::kernel::preemptAtLockReleases([&] {
                if (cached(kLeft, 0x10) != 30 || ++releases != gap)
                    return;
                if (readBack) {
                    // The read-back of 40 comes 1.5 s after it.
                    Sleep(1600);
                    ASSERT_TRUE(waitUntil([&] { return getVcpOf("left", 0x10).size() == 1; }));
                    drainDdcThread();
                    return;
                }
                int type = 0, maximum = 0, current = 0;
                std::shared_ptr<VMK::WorkOperation> read;
                ASSERT_TRUE(ddc().getVcp(kLeft, 0x10, type, maximum, current, &read));
                read->wait(-1);
            });
            const bool posted = ddc().setVcp(kLeft, 0x10, 30, nullptr);
            win32::kernel::preemptAtLockReleases({});
            ASSERT_TRUE(posted);
            ASSERT_GE(releases, gap);
            drainDdcThread();

            EXPECT_EQ(getVcpOf("left", 0x10).size(), 1u);
            EXPECT_EQ(setVcpOf("left", 0x10), (Writes{{0x10, 30}}));
            EXPECT_EQ(monitor("left").feature(0x10)->current, 30);
            EXPECT_EQ(cached(kLeft, 0x10), 30);
            std::vector<int> shown;
            for (const test::VcpEvent& event : vcpEvents.events(L"vcp16"))
                shown.push_back(event.current);
            EXPECT_EQ(shown, std::vector<int>{30});

            // The write's own read-back, 1.5 s after it, agrees and sends nothing more.
            Sleep(2000);
            ASSERT_TRUE(waitUntil([&] { return getVcpOf("left", 0x10).size() == 2; }));
            drainDdcThread();
            EXPECT_EQ(setVcpOf("left", 0x10), (Writes{{0x10, 30}}));
            EXPECT_EQ(cached(kLeft, 0x10), 30);
        }
    }
}

// A listener that reads the code again when it hears of a new value, as a view model may.
class ReadOnNews : public VMK::IDataEvent {
public:
    ReadOnNews(VMK::IDdc& ddc, int display, int code) : ddc_(ddc), display_(display), code_(code) {}
    void onDataEvent(int, VMK::DataEventArgs* args) override
    {
        const auto* vcp = dynamic_cast<const VMK::VcpEventArgs*>(args);
        if (vcp == nullptr || vcp->display != display_ || vcp->code != code_ || asked_)
            return;
        asked_ = true;
        int type = 0, maximum = 0, current = 0;
        ddc_.getVcp(display_, code_, type, maximum, current, nullptr);
    }
    void onDataEvent2(int, VMK::DataEventArgs*) override {}

private:
    VMK::IDdc& ddc_;
    int display_;
    int code_;
    std::atomic<bool> asked_{false};
};

TEST_F(ValueTest, AReadAListenerAsksForOnTheNewsOfAWriteReadsTheWrittenValue)
{
    struct Case {
        const char* name;
        std::function<bool(VMK::IDdc&)> write; // each writes 30 to VCP 0x10 of the left monitor
    };
    const Case cases[] = {
        {"setVcp", [](VMK::IDdc& ddc) { return ddc.setVcp(kLeft, 0x10, 30, nullptr); }},
        {"setVcpAll",
         [](VMK::IDdc& ddc) {
             std::list<int> displays{kLeft};
             return ddc.setVcpAll(0x10, 30, displays);
         }},
        {"stepVcp",
         [](VMK::IDdc& ddc) {
             std::list<int> displays{kLeft};
             return ddc.stepVcp(0x10, -45, displays);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(monitor("left").userSetValue(0x10, 75));
        readIntoCache(kLeft, 0x10);
        ASSERT_EQ(cached(kLeft, 0x10), 75);
        vcpEvents.clear();
        ReadOnNews reader(ddc(), kLeft, 0x10);
        product().addListener(VMK::kDataEventKind, VMK::kDdcPluginId, &reader);
        // Held, so that what the write and the listener post queues up.
        auto hold = holdDdcThread();
        ASSERT_TRUE(c.write(ddc()));
        hold->release();
        drainDdcThread();
        drainDdcThread();
        product().removeListener(VMK::kDataEventKind, VMK::kDdcPluginId, &reader);

        EXPECT_EQ(monitor("left").feature(0x10)->current, 30);
        EXPECT_EQ(cached(kLeft, 0x10), 30);
        std::vector<int> heard;
        for (const auto& event : vcpEvents.events(L"vcp16"))
            heard.push_back(event.current);
        EXPECT_EQ(heard, (std::vector<int>{30}));
    }
}

TEST_F(ValueTest, QueuedWritesOfOneDisplayAndCodeSendOnlyTheLast)
{
    clearBusLog("left");
    clearBusLog("right");
    auto hold = holdDdcThread();
    for (const int value : {10, 20, 30})
        ASSERT_TRUE(ddc().setVcp(kLeft, 0x10, value, nullptr));
    ASSERT_TRUE(ddc().setVcp(kRight, 0x10, 15, nullptr));
    hold->release();
    drainDdcThread();

    EXPECT_EQ(setVcpOf("left", 0x10), (Writes{{0x10, 30}}));
    EXPECT_EQ(setVcpOf("right", 0x10), (Writes{{0x10, 15}}));
    EXPECT_EQ(monitor("left").feature(0x10)->current, 30);
    EXPECT_EQ(monitor("right").feature(0x10)->current, 15);
}

// Two callers may queue their writes in the other order than they numbered them: the newer value
// is sent and the older one not, and nothing is left on its way, which would keep every read
// after it from being shown.
TEST_F(ValueTest, WritesQueuedInTheOtherOrderThanAskedSendTheNewerAndLeaveNothingOnItsWay)
{
    clearBusLog("left");
    auto pending = std::make_shared<VMK::DdcPendingWrites>();
    VMK::DdcWriteRequest older{kLeft, 40};
    VMK::DdcWriteRequest newer{kLeft, 60};
    pending->carryNumbered(0x10, older);
    pending->carryNumbered(0x10, newer);
    auto hold = holdDdcThread();
    std::shared_ptr<VMK::WorkOperation> token;
    for (const VMK::DdcWriteRequest& request : {newer, older})
        ddc().post(0, std::make_shared<VMK::DdcWriteJob>(&mccs(), 0x10, request, nullptr, pending), &token,
                   VMK::IVMKThread::kPostPriority);
    hold->release();
    token->wait(-1);

    EXPECT_EQ(setVcpOf("left", 0x10), (Writes{{0x10, 60}}));
    EXPECT_FALSE(pending->readBeforeWriteOnItsWay(kLeft, 0x10, pending->numberRead()));
}

TEST_F(ValueTest, AlternatingWritesToTwoMonitorsSendEachMonitorOnlyItsLastValue)
{
    // A slider that moves both monitors: single writes and batches of the two displays interleave.
    readIntoCache(kLeft, 0x10);
    readIntoCache(kRight, 0x10);
    clearBusLog("left");
    clearBusLog("right");
    auto hold = holdDdcThread();
    for (const int value : {10, 20, 30}) {
        ASSERT_TRUE(ddc().setVcp(kLeft, 0x10, value, nullptr));
        ASSERT_TRUE(ddc().setVcp(kRight, 0x10, value / 2, nullptr));
    }
    std::list<int> both{kLeft, kRight};
    ASSERT_TRUE(ddc().stepVcp(0x10, 5, both));
    ASSERT_TRUE(ddc().setVcp(kRight, 0x10, 40, nullptr));
    std::shared_ptr<VMK::WorkOperation> overtaken, last;
    ASSERT_TRUE(ddc().setVcp(kLeft, 0x12, 60, &overtaken));
    ASSERT_TRUE(ddc().setVcp(kRight, 0x12, 61, nullptr));
    ASSERT_TRUE(ddc().setVcp(kLeft, 0x12, 70, &last));
    hold->release();
    drainDdcThread();

    EXPECT_EQ(setVcpOf("left", 0x10), (Writes{{0x10, 35}}));
    EXPECT_EQ(setVcpOf("right", 0x10), (Writes{{0x10, 40}}));
    EXPECT_EQ(setVcpOf("left", 0x12), (Writes{{0x12, 70}}));
    EXPECT_EQ(setVcpOf("right", 0x12), (Writes{{0x12, 61}}));
    EXPECT_EQ(monitor("left").feature(0x10)->current, 35);
    EXPECT_EQ(monitor("right").feature(0x10)->current, 40);
    // The replaced write says it sent nothing; the one that replaced it reports the monitor's answer.
    EXPECT_EQ(overtaken->wait(-1).status(), VMK::WorkResult::kStatusCancelled);
    EXPECT_TRUE(last->wait(-1).parse<bool>());
}

struct StepCase {
    const char* name;
    int start;        // the left monitor's brightness (0..100) before the step
    int delta;
    int expected;     // after the step
    bool writes;      // whether a Set VCP reaches the monitor
};

void PrintTo(const StepCase& step, std::ostream* out)
{
    *out << step.name;
}

class StepTest : public ValueTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepTest, StaysWithinTheMonitorsRange)
{
    ASSERT_TRUE(ddc().setVcpSync(kLeft, 0x10, GetParam().start));
    readIntoCache(kLeft, 0x10);
    clearBusLog("left");
    std::list<int> displays{0};
    ASSERT_TRUE(ddc().stepVcp(0x10, GetParam().delta, displays));
    EXPECT_EQ(displays, std::list<int>{kLeft});
    drainDdcThread();
    EXPECT_EQ(cached(kLeft, 0x10), GetParam().expected);
    EXPECT_EQ(monitor("left").feature(0x10)->current, GetParam().expected);
    EXPECT_EQ(setVcpOf("left", 0x10).size(), GetParam().writes ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Steps, StepTest,
                         ::testing::Values(StepCase{"Up", 50, 10, 60, true}, StepCase{"UpToTheTop", 95, 10, 100, true},
                                           StepCase{"AtTheTop", 100, 10, 100, false},
                                           StepCase{"DownToTheBottom", 5, -10, 0, true}),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

// A hotkey pressed twice at the top of the range: the second step finds the first's value and
// asks for nothing, and the first still reaches the monitor.
TEST_F(ValueTest, AStepThatFindsTheTopWhileTheStepBeforeIsQueuedLeavesThatStepToBeSent)
{
    ASSERT_TRUE(ddc().setVcpSync(kLeft, 0x10, 95));
    readIntoCache(kLeft, 0x10);
    drainDdcThread();
    clearBusLog("left");
    auto hold = holdDdcThread();
    for (int press = 0; press < 2; ++press) {
        std::list<int> displays{kLeft};
        ASSERT_TRUE(ddc().stepVcp(0x10, 10, displays));
    }
    hold->release();
    drainDdcThread();
    EXPECT_EQ(setVcpOf("left", 0x10), (Writes{{0x10, 100}}));
    EXPECT_EQ(monitor("left").feature(0x10)->current, 100);
}

TEST_F(ValueTest, AScaledStepMovesEachMonitorByTheSameShareOfItsRange)
{
    readIntoCache(kLeft, 0x10);  // 75 of 100
    readIntoCache(kRight, 0x10); // 20 of 50
    std::list<int> displays{kLeft, kRight};
    ASSERT_TRUE(ddc().stepVcpScaled(0x10, kLeft, 10, displays));
    drainDdcThread();
    EXPECT_EQ(monitor("left").feature(0x10)->current, 85);
    EXPECT_EQ(monitor("right").feature(0x10)->current, 25);
}

TEST_F(ValueTest, AStepSkipsAMonitorWhoseValueIsNotKnownYet)
{
    clearBusLog("left");
    std::list<int> displays{kLeft};
    ASSERT_TRUE(ddc().stepVcp(0x12, 10, displays));
    drainDdcThread();
    // The value is read, never guessed: no zero is written or published.
    EXPECT_TRUE(setVcpOf("left", 0x12).empty());
    EXPECT_EQ(monitor("left").feature(0x12)->current, 50);
    for (const auto& event : vcpEvents.events(L"vcp18"))
        EXPECT_EQ(event.current, 50);
}

TEST_F(ValueTest, SetVcpAllWritesEveryDisplayWithAChannelInOneBatch)
{
    std::list<int> displays{0, kRight, kMute};
    ASSERT_TRUE(ddc().setVcpAll(0x12, 33, displays));
    EXPECT_EQ(displays, (std::list<int>{kLeft, kRight, kMute}));
    drainDdcThread();
    EXPECT_EQ(monitor("left").feature(0x12)->current, 33);
    EXPECT_EQ(monitor("right").feature(0x12)->current, 33);
    EXPECT_EQ(vcpEvents.events(L"vcp18").size(), 2u);
}

TEST_F(ValueTest, GetVcpAllReadsEveryDisplayWithAChannel)
{
    std::list<int> displays{kLeft, kRight, kMute};
    ASSERT_TRUE(ddc().getVcpAll(0x10, displays));
    drainDdcThread();
    EXPECT_EQ(cached(kLeft, 0x10), 75);
    EXPECT_EQ(cached(kRight, 0x10), 20);
    EXPECT_EQ(vcpEvents.events(L"vcp16").size(), 2u);
}

TEST_F(ValueTest, ResetsWriteOnlyCodesThatHaveAResetValue)
{
    clearBusLog("left");
    std::list<int> brightness{0x10};
    EXPECT_FALSE(ddc().reset(kLeft, brightness));
    std::list<int> colour{0x08};
    EXPECT_TRUE(ddc().reset(kLeft, colour));
    std::list<int> everything;
    EXPECT_TRUE(ddc().reset(kLeft, everything));
    std::vector<std::vector<uint8_t>> writes;
    // The factory reset waits until the monitor answers again after the colour reset.
    ASSERT_TRUE(waitUntil([&] {
        writes.clear();
        for (const auto& request : requests("left"))
            if (request.opcode == 0x03)
                writes.push_back(request.data);
        return writes.size() >= 2;
    }));
    drainDdcThread();
    EXPECT_EQ(writes, (std::vector<std::vector<uint8_t>>{{0x08, 0x00, 0x01}, {0x04, 0x00, 0x01}}));

    std::list<int> displays{kLeft, kRight, kMute};
    clearBusLog("right");
    ASSERT_TRUE(ddc().resetAll(0x05, displays));
    drainDdcThread();
    EXPECT_EQ(setVcpOf("right", 0x05), (Writes{{0x05, 1}}));
}

TEST_F(ValueTest, ARefreshReportsEachCodeOnceItReachedTheCacheInTheOrderAsked)
{
    std::list<int> codes{0x12, 0x10};
    ASSERT_TRUE(ddc().refresh(kLeft, codes));
    ASSERT_TRUE(waitUntil([this] { return vcpEvents.events(L"ddc_sync").size() == 2; }));
    const auto synced = vcpEvents.events(L"ddc_sync");
    EXPECT_EQ(synced[0].code, 0x12);
    EXPECT_EQ(synced[0].current, 50);
    EXPECT_EQ(synced[1].code, 0x10);
    EXPECT_EQ(synced[1].current, 75);
    // Each value reached the cache, and its listeners, before it was reported.
    std::vector<std::wstring> keys;
    for (const auto& event : vcpEvents.events())
        keys.push_back(event.key);
    const auto at = [&keys](const std::wstring& key, size_t from = 0) {
        return std::find(keys.begin() + static_cast<std::ptrdiff_t>(from), keys.end(), key) - keys.begin();
    };
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_LT(at(L"vcp18"), at(L"ddc_sync"));
    EXPECT_LT(at(L"vcp16"), at(L"ddc_sync", static_cast<size_t>(at(L"ddc_sync")) + 1));
}

// A slider moved on: the value read back for an earlier position is older than the one the
// page set since, and must not be shown over it.
TEST_F(ValueTest, ARefreshAskedBeforeTheLatestWriteReportsNoOlderValue)
{
    readIntoCache(kLeft, 0x10);
    vcpEvents.clear();
    auto hold = holdDdcThread();
    ASSERT_TRUE(ddc().setVcp(kLeft, 0x10, 74, nullptr));
    // Reported in this order on one thread: the brightness first, then the contrast.
    std::list<int> codes{0x10, 0x12};
    ASSERT_TRUE(ddc().refresh(kLeft, codes));
    ASSERT_TRUE(ddc().setVcp(kLeft, 0x10, 70, nullptr));
    hold->release();
    drainDdcThread();
    ASSERT_TRUE(waitUntil([this] { return !vcpEvents.events(L"ddc_sync").empty(); }));
    const auto synced = vcpEvents.events(L"ddc_sync");
    ASSERT_EQ(synced.size(), 1u);
    EXPECT_EQ(synced[0].code, 0x12);
    EXPECT_EQ(cached(kLeft, 0x10), 70);
    EXPECT_EQ(monitor("left").feature(0x10)->current, 70);

    // Read again once the writes went: the newest value is reported.
    codes = {0x10};
    ASSERT_TRUE(ddc().refresh(kLeft, codes));
    ASSERT_TRUE(waitUntil([this] { return vcpEvents.events(L"ddc_sync").size() == 2; }));
    EXPECT_EQ(vcpEvents.events(L"ddc_sync")[1].current, 70);
}

TEST_F(ValueTest, ReadBacksAskedFasterThanTheMonitorAnswersReachItOncePerCode)
{
    // The DDC thread is busy while a page sets the brightness ten times and reads it back after
    // each, as a slider moved with the keyboard does.
    auto hold = holdDdcThread();
    clearBusLog("left");
    vcpEvents.clear();
    for (int step = 1; step <= 10; ++step) {
        ASSERT_TRUE(ddc().setVcp(kLeft, 0x10, 60 + step, nullptr));
        std::list<int> codes{0x10};
        ASSERT_TRUE(ddc().refresh(kLeft, codes));
    }
    hold->release();
    drainDdcThread();

    // Only the newest value went out, and only the last read-back came in, with it.
    EXPECT_EQ(setVcpOf("left", 0x10), (Writes{{0x10, 70}}));
    EXPECT_EQ(getVcpOf("left", 0x10).size(), 1u);
    ASSERT_TRUE(waitUntil([this] { return !vcpEvents.events(L"ddc_sync").empty(); }));
    const auto synced = vcpEvents.events(L"ddc_sync");
    ASSERT_EQ(synced.size(), 1u);
    EXPECT_EQ(synced[0].current, 70);
}

TEST_F(ValueTest, AReadTheMonitorDoesNotAnswerChangesNothing)
{
    readIntoCache(kLeft, 0x10);
    vcpEvents.clear();
    silence("left");
    int type = 0, maximum = 0, current = 0;
    EXPECT_FALSE(ddc().getVcpSync(kLeft, 0x10, type, maximum, current));
    std::shared_ptr<VMK::WorkOperation> token;
    ASSERT_TRUE(ddc().getVcp(kLeft, 0x10, type, maximum, current, &token));
    VMK::DdcReadResult read = token->wait(-1).parse<VMK::DdcReadResult>();
    EXPECT_FALSE(read.answered);
    EXPECT_EQ(read.current, 0);

    EXPECT_EQ(cached(kLeft, 0x10), 75);
    EXPECT_TRUE(vcpEvents.events().empty());
    std::list<int> codes{0x10};
    ASSERT_TRUE(ddc().refresh(kLeft, codes));
    drainDdcThread();
    Sleep(200);
    EXPECT_TRUE(vcpEvents.events().empty());
}

TEST_F(ValueTest, AWriteTheMonitorDoesNotTakeIsReportedAndTakenBack)
{
    readIntoCache(kLeft, 0x10);
    vcpEvents.clear();
    silence("left");
    EXPECT_FALSE(ddc().setVcpSync(kLeft, 0x10, 30));
    EXPECT_EQ(cached(kLeft, 0x10), 75);
    auto events = vcpEvents.events(L"vcp16");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].current, 30);
    EXPECT_EQ(events[1].current, 75);
    EXPECT_EQ(monitor("left").feature(0x10)->current, 75);

    // Written on the DDC thread itself the write is refused at once, before the caller has told
    // the listeners of the value: they still end with the value the monitor holds.
    vcpEvents.clear();
    onDdcThread([this] { EXPECT_TRUE(ddc().setVcp(kLeft, 0x10, 40, nullptr)); });
    drainDdcThread();
    EXPECT_EQ(cached(kLeft, 0x10), 75);
    events = vcpEvents.events(L"vcp16");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].current, 40);
    EXPECT_EQ(events[1].current, 75);
}

TEST_F(ValueTest, ARefusedWriteOfAValueNeverKnownLeavesTheValueUnknown)
{
    // Contrast was never read; the monitor takes nothing and answers nothing.
    silence("left");
    EXPECT_FALSE(ddc().setVcpSync(kLeft, 0x12, 30));
    VMK::VCPInfo entry;
    EXPECT_FALSE(plugin().cachedVcp(kLeft, 0x12, entry));
    const auto events = vcpEvents.events(L"vcp18");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].current, 30);
    // No monitor reports -1 (its values are 16-bit and unsigned): the listeners learn that
    // nothing is known instead of keeping the refused value.
    EXPECT_EQ(events[1].display, kLeft);
    EXPECT_EQ(events[1].code, 0x12);
    EXPECT_EQ(events[1].current, -1);
    EXPECT_EQ(events[1].maximum, -1);
    EXPECT_EQ(events[1].type, -1);
}

TEST_F(ValueTest, ABatchWriteReportsWhetherEveryMonitorTookItsValue)
{
    auto batch = [this](std::list<VMK::DdcWriteRequest> writes) {
        std::shared_ptr<VMK::WorkOperation> token;
        ddc().post(0, std::make_shared<VMK::DdcBatchWriteJob>(0x12, std::move(writes), &mccs(), nullptr), &token);
        return token ? token->wait(-1).parse<bool>() : false;
    };
    EXPECT_TRUE(batch({{kLeft, 10}, {kRight, 11}}));
    silence("right");
    EXPECT_FALSE(batch({{kLeft, 12}, {kRight, 13}}));
    EXPECT_EQ(monitor("left").feature(0x12)->current, 12);
    EXPECT_EQ(monitor("right").feature(0x12)->current, 11);

    // A step whose write the monitor refuses puts the value it had back.
    readIntoCache(kLeft, 0x10);
    vcpEvents.clear();
    silence("left");
    std::list<int> displays{kLeft};
    ASSERT_TRUE(ddc().stepVcp(0x10, 5, displays));
    drainDdcThread();
    EXPECT_EQ(cached(kLeft, 0x10), 75);
    const auto events = vcpEvents.events(L"vcp16");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].current, 75);
}

TEST_F(ValueTest, ASnapshotKeepsTheKnownValueOfEachActiveDisplay)
{
    readIntoCache(kLeft, 0x10);
    readIntoCache(kRight, 0x10);
    ddc().snapshotVcp(0x10);
    int value = 0;
    EXPECT_TRUE(plugin().snapshotOf(kLeft, value));
    EXPECT_EQ(value, 75);
    EXPECT_TRUE(plugin().snapshotOf(kRight, value));
    EXPECT_EQ(value, 20);
    EXPECT_FALSE(plugin().snapshotOf(kMute, value));
    ddc().clearSnapshot();
    EXPECT_FALSE(plugin().snapshotOf(kLeft, value));
}

} // namespace
