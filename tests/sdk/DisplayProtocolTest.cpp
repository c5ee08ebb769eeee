// The display base's DDC/CI protocol against the simulated monitors: the exact bytes on the
// bus, the retries and their pauses on the machine clock, and failures reported as failures.
#include "DdcCiTestMachine.h"

#include <DisplayCacheSection.h>

#include <sim/Displays.h>

#include <cstring>
#include <string>

namespace {

using test::Bytes;
using test::withReplyChecksum;
using Direction = sim::I2cTransaction::Direction;

// A well-formed Get VCP reply for code 0x10: result byte 0x00 (supported), type 0x00, maximum
// 0x0064 = 100 and current 0x0032 = 50, then a checksum. Several tests corrupt it or queue it
// behind a bad reply, so a good read means exactly 100 and 50.
const Bytes kGoodReply = {0x6E, 0x88, 0x02, 0x00, 0x10, 0x00, 0x00, 0x64, 0x00, 0x32, 0xF2};

// Takes the reply by value and XORs one byte with the mask. Flipping byte 10 breaks the checksum
// itself; flipping byte 9 changes the current value while the old checksum stays, so it no longer
// matches.
Bytes flipped(Bytes bytes, size_t at, uint8_t mask)
{
    bytes[at] ^= mask;
    return bytes;
}

class DisplayProtocolTest : public test::DdcCiTestMachine {
protected:
    // Keeps only the read transactions of the bus log, in bus order. The counts show how many
    // replies the display base fetched.
    std::vector<sim::I2cTransaction> reads()
    {
        std::vector<sim::I2cTransaction> found;
        for (const auto& transaction : traffic())
            if (transaction.direction == Direction::Read)
                found.push_back(transaction);
        return found;
    }
    // Keeps only the bytes of each write, so requests can be compared whole with an expected list.
    std::vector<Bytes> writes()
    {
        std::vector<Bytes> found;
        for (const auto& transaction : traffic())
            if (transaction.direction == Direction::Write)
                found.push_back(transaction.bytes);
        return found;
    }
};

TEST_F(DisplayProtocolTest, GetVcpAgainstScriptedReplies)
{
    const Bytes nullMessage = {0x6E, 0x80, 0xBE};
    // Result byte 0x01 marks the code as unsupported; the checksum is computed, so only that byte
    // makes this reply differ from a good one.
    const Bytes unsupported = withReplyChecksum({0x6E, 0x88, 0x02, 0x01, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00});
    struct Case {
        const char* name;
        std::vector<Bytes> replies;
        bool succeeds;
        size_t readsSeen;
    };
    // readsSeen counts exchanges. An unsupported code ends the call after one read even with a
    // good reply queued. Five null messages use up every attempt, so the sixth, good reply is
    // never read. Each bad reply that can be retried costs exactly one more exchange.
    const Case cases[] = {
        {"good reply", {kGoodReply}, true, 1},
        {"unsupported code stops at once", {unsupported, kGoodReply}, false, 1},
        {"five null messages", {nullMessage, nullMessage, nullMessage, nullMessage, nullMessage, kGoodReply}, false, 5},
        {"wrong code echo, then good", {withReplyChecksum({0x6E, 0x88, 0x02, 0x00, 0x12, 0, 0, 0x64, 0, 0x32}), kGoodReply},
         true, 2},
        {"bad checksum is read again", {flipped(kGoodReply, 10, 0xFF), kGoodReply}, true, 2},
        {"corrupted value under a stale checksum", {flipped(kGoodReply, 9, 0x01), kGoodReply}, true, 2},
        {"wrong opcode", {withReplyChecksum({0x6E, 0x88, 0x03, 0x00, 0x10, 0, 0, 0x64, 0, 0x32}), kGoodReply}, true, 2},
    };
    test::ScriptedMonitor& monitor = scripted();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the log before each case so writes() and reads() count only that case's traffic.
        dellBus().clearLog();
        monitor.script(c.replies);
        // Outputs start at 7 so the checks show the getter overwrites them on failure too: type 0,
        // maximum 0 and current 0.
        int type = 7, maximum = 7, current = 7;
        EXPECT_EQ(dell->GetVCP(0x10, &type, &maximum, &current), c.succeeds ? TRUE : FALSE);
        EXPECT_EQ(type, 0);
        EXPECT_EQ(maximum, c.succeeds ? 100 : 0);
        EXPECT_EQ(current, c.succeeds ? 50 : 0);
        // Every read follows a request of its own.
        EXPECT_EQ(writes(), std::vector<Bytes>(c.readsSeen, Bytes{0x51, 0x82, 0x01, 0x10, 0xAC}));
        EXPECT_EQ(reads().size(), c.readsSeen);
    }
}

// An empty script means the monitor never gives a usable reply, so every attempt runs and the call
// fails.
TEST_F(DisplayProtocolTest, RetriesRepeatTheExchangeAndWaitLongerEachTime)
{
    scripted().script({});
    int type = 0, maximum = 0, current = 0;
    EXPECT_FALSE(dell->GetVCP(0x10, &type, &maximum, &current));
    const auto log = traffic();
    // Ten entries means five attempts, each one write followed by one read. The ASSERT keeps the
    // loop from indexing past a shorter log.
    ASSERT_EQ(log.size(), 10u);
    // Five request-then-read exchanges: the read 40 ms after its request, and 20 ms more each
    // time; the next request 20, 40, 60 and 80 ms after the last read.
    for (size_t attempt = 0; attempt < 5; ++attempt) {
        SCOPED_TRACE(attempt);
        const auto& request = log[2 * attempt];
        const auto& read = log[2 * attempt + 1];
        ASSERT_EQ(request.direction, Direction::Write);
        ASSERT_EQ(read.direction, Direction::Read);
        // Worked example: for attempt 2, the read comes at least 40 + 20*2 = 80 ms after its
        // request.
        EXPECT_GE(read.timeUs - request.timeUs, (40 + 20 * attempt) * 1000);
        // The first request has no earlier read. From attempt 1 on, the gap since the previous
        // read is at least 20*attempt ms.
        if (attempt > 0)
            EXPECT_GE(request.timeUs - log[2 * attempt - 1].timeUs, 20 * attempt * 1000);
    }
}

// Codes outside 0..255 and null output pointers are refused before any bus access. The presets 7,
// 8 and 9 show the outputs are not written.
TEST_F(DisplayProtocolTest, BadArgumentsLeaveTheOutputsAndTheBus)
{
    for (int code : {256, -1}) {
        int type = 7, maximum = 8, current = 9;
        EXPECT_FALSE(dell->GetVCP(code, &type, &maximum, &current));
        EXPECT_EQ(type, 7);
        EXPECT_EQ(maximum, 8);
        EXPECT_EQ(current, 9);
    }
    EXPECT_FALSE(dell->GetVCP(0x10, nullptr, nullptr, nullptr));
    // An empty log proves that none of the three refused calls sent a single byte.
    EXPECT_TRUE(traffic().empty());
}

// Runs against the simulated Dell's own responder rather than a script, so its stored value 75 is
// what comes back.
TEST_F(DisplayProtocolTest, TheMonitorsOwnSideReadsAndTakesValues)
{
    int type = 7, maximum = 0, current = 0;
    ASSERT_TRUE(dell->GetVCP(0x10, &type, &maximum, &current));
    EXPECT_EQ(type, 0);
    EXPECT_EQ(maximum, 100);
    EXPECT_EQ(current, 75);

    unsigned char message[16] = {};
    int length = 0;
    dellBus().clearLog();
    // 0x1234 = 4660 is far above the maximum of 100, yet SetVCP still reports success. The
    // caller's message holds the value high byte first. The bus write adds the checksum 0x8E.
    ASSERT_TRUE(dell->SetVCP(0x10, 0x1234, message, &length));
    EXPECT_EQ(length, 6);
    EXPECT_EQ(Bytes(message, message + 6), (Bytes{0x51, 0x84, 0x03, 0x10, 0x12, 0x34}));
    EXPECT_EQ(writes(), (std::vector<Bytes>{{0x51, 0x84, 0x03, 0x10, 0x12, 0x34, 0x8E}}));
    EXPECT_EQ(dellSide().feature(0x10)->current, 75); // beyond its maximum: the monitor ignores it

    // Leaves a 60 ms pause on either side of the accepted set, so each command is separated from
    // the exchange before it.
    Sleep(60);
    ASSERT_TRUE(dell->SetVCP(0x10, 30, message, &length));
    Sleep(60);
    ASSERT_TRUE(dell->GetVCP(0x10, &type, &maximum, &current));
    EXPECT_EQ(current, 30);
    EXPECT_EQ(dellSide().feature(0x10)->current, 30);
}

// Each fault occurs once, so every case takes exactly two requests: one spoiled exchange, then a
// good one.
TEST_F(DisplayProtocolTest, TheMonitorsOwnSideIsReadThroughItsHabits)
{
    // The monitor hands a reply over once: a read it did not answer, or answered badly, is
    // only mended by asking again.
    struct Case {
        const char* name;
        sim::DdcCiFaults faults;
    };
    const Case cases[] = {
        {"one corrupted reply", {.badChecksum = 1}},
        {"one read not acknowledged", {.noReply = 1}},
        {"one null message", {.nullReplies = 1}},
        {"one wrong echo", {.wrongEcho = 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves a 100 ms pause before each case so it starts apart from the previous case's
        // exchanges.
        Sleep(100);
        dellSide().setFaults(c.faults);
        dellBus().clearLog();
        int type = 7, maximum = 0, current = 0;
        EXPECT_TRUE(dell->GetVCP(0x10, &type, &maximum, &current));
        EXPECT_EQ(maximum, 100);
        EXPECT_EQ(current, 75);
        EXPECT_EQ(writes().size(), 2u);
    }

    // A monitor that needs 60 ms, whether it refuses an early read or answers it with the
    // null message.
    for (const auto early : {sim::DdcCiDescription::EarlyRead::NoReply, sim::DdcCiDescription::EarlyRead::NullMessage}) {
        // Copies the Dell's 0x10 feature so the expected value stays 75. A 60 ms processing time
        // is longer than the first read's 40 ms wait, so that read is early. The second attempt
        // reads 60 ms after its request and gets the value.
        sim::DdcCiDescription slow;
        slow.features[0x10] = *dellSide().feature(0x10);
        slow.timing.getVcpMs = 60;
        slow.earlyRead = early;
        sim::DdcCiResponder monitor(clock(), slow);
        // Attaching at address 0x37 puts the slow responder on the Dell's bus for this iteration.
        // It is detached before the loop goes on.
        dellBus().attach(0x37, &monitor);
        int type = 7, maximum = 0, current = 0;
        EXPECT_TRUE(dell->GetVCP(0x10, &type, &maximum, &current));
        EXPECT_EQ(current, 75);
        dellBus().detach(0x37);
    }
}

// The packed value holds the maximum in the high 16 bits and the current value in the low 16:
// 0x0064 and 0x0032 give 0x00640032. Zero stands for no value.
TEST_F(DisplayProtocolTest, PackedValueAndItsValidation)
{
    test::ScriptedMonitor& monitor = scripted();
    monitor.script({kGoodReply});
    EXPECT_EQ(dell->GetVCPPacked(0x10), 0x00640032u);

    // An unsupported code is no value; null messages and corrupted replies are none either.
    monitor.script({withReplyChecksum({0x6E, 0x88, 0x02, 0x01, 0x10, 0x00, 0x00, 0x64, 0x00, 0x32})});
    // Unsupported gives 0 even though the reply carries 100 and 50 in its value bytes.
    EXPECT_EQ(dell->GetVCPPacked(0x10), 0u);
    monitor.script({});
    // With nothing usable on the bus, every retry fails and the packed result is 0.
    EXPECT_EQ(dell->GetVCPPacked(0x10), 0u);
    monitor.script({flipped(kGoodReply, 10, 0xFF), kGoodReply});
    dellBus().clearLog();
    EXPECT_EQ(dell->GetVCPPacked(0x10), 0x00640032u);
    EXPECT_EQ(writes().size(), 2u); // the corrupted reply was asked for again
}

TEST_F(DisplayProtocolTest, AMonitorWithoutDdcCiIsNotReportedAsAnswering)
{
    // The AOC has no DDC/CI: its detection result and its record say so.
    EXPECT_EQ(aoc->DetectDDC(), 0);
    EXPECT_EQ(record(1).ddcUsable, 0);
    sim::I2cBus& aocBus = machine().component<sim::DdcCiMonitors>().bus("aoc-2270w");
    aocBus.clearLog();
    unsigned char request[16] = {}, reply[16] = {};
    int requestLength = sizeof request, replyLength = sizeof reply;
    int type = 0, maximum = 7, current = 7;
    // On a display known to lack DDC/CI, getRange fails without a request. It sets type and
    // reply[5] to 0xFF and zeroes maximum and current.
    EXPECT_FALSE(aoc->getRange(0x10, &type, &maximum, &current, request, &requestLength, reply, &replyLength));
    EXPECT_EQ(type, 0xFF);
    EXPECT_EQ(reply[5], 0xFF);
    EXPECT_EQ(maximum, 0);
    EXPECT_EQ(current, 0);

    unsigned char message[16] = {};
    int length = 0;
    EXPECT_FALSE(aoc->SetVCP(0x10, 20, message, &length));
    length = sizeof message;
    EXPECT_FALSE(aoc->GetVCPReply(message, &length));
    EXPECT_EQ(aoc->GetVCPPacked(0x10), 0u);
    // The empty AOC log shows that none of these five calls touched the monitor's bus.
    EXPECT_TRUE(aocBus.log().empty());
}

// With the transport stripping the reply checksum, the echoed code is still checked. The 0x12 echo
// is rejected and a second read fetches the good reply.
TEST_F(DisplayProtocolTest, ATransportWithoutChecksumStillChecksTheRest)
{
    driver_.stripReplyChecksum(true);
    test::ScriptedMonitor& monitor = scripted();
    monitor.script({withReplyChecksum({0x6E, 0x88, 0x02, 0x00, 0x12, 0, 0, 0x64, 0, 0x32}), kGoodReply});
    int type = 0, maximum = 0, current = 0;
    ASSERT_TRUE(dell->GetVCP(0x10, &type, &maximum, &current));
    EXPECT_EQ(maximum, 100);
    EXPECT_EQ(reads().size(), 2u);
}

// Gamma set through a display named by its monitor reaches the GDI source the name starts with.
TEST_F(DisplayProtocolTest, GammaOnAMonitorNameReachesItsSource)
{
    auto onMonitor = std::make_shared<test::I2cTestDisplay>(kDriverGeneric, 2, "\\\\.\\DISPLAY2\\Monitor0");
    VMKSDK::GammaRampRecord ramp{};
    std::memset(ramp.header, 0x5A, sizeof ramp.header);
    for (int channel = 0; channel < 3; ++channel)
        for (int i = 0; i < 256; ++i)
            ramp.ramp[channel][i] = static_cast<WORD>(i * 250);
    ASSERT_TRUE(onMonitor->SetGammaRampGDI(&ramp));
    const auto history = machine().component<sim::Displays>().gammaHistory();
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].gdiName, L"\\\\.\\DISPLAY2");
    EXPECT_EQ(history[0].ramp[256 + 10], 2500);

    // A display named by the source itself reads the same ramp back.
    auto onSource = std::make_shared<test::I2cTestDisplay>(kDriverGeneric, 2, "\\\\.\\DISPLAY2");
    VMKSDK::GammaRampRecord read{};
    ASSERT_TRUE(onSource->GetGammaRampGDI(&read));
    EXPECT_EQ(std::memcmp(read.ramp, ramp.ramp, sizeof ramp.ramp), 0);
    // No source DISPLAY9 exists on the machine, so setting its gamma fails.
    auto nowhere = std::make_shared<test::I2cTestDisplay>(kDriverGeneric, 2, "\\\\.\\DISPLAY9");
    EXPECT_FALSE(nowhere->SetGammaRampGDI(&ramp));
}

} // namespace
