// Habits of real monitors that a machine description can give a monitor's DDC/CI side: replies
// mixed up, writes ignored when they come too soon, the value from before or the values on the
// way answered for a while after a write, sleeping, values above their maximum and short
// capabilities segments.
#include "TestHost.h"
#include "support/MachineTest.h"

#include <sim/ddcci/DdcCiDescription.h>

#include <pugixml.hpp>

#include <string>

namespace {

using test::Bytes;
using test::kNullMessage;

sim::DdcCiDescription describeMonitor(const std::string& xml)
{
    pugi::xml_document document;
    EXPECT_TRUE(document.load_string(xml.c_str()));
    return sim::DdcCiDescription::parse(document.document_element());
}

// Brightness 75 of 100, contrast 50 of 100, and a value whose current exceeds its maximum.
std::string monitor(const std::string& attributes, const std::string& inside = "")
{
    return R"(<ddcci vcp-version="2.1" )" + attributes + R"(>
      <capabilities segment-bytes="7">(vcp(10 12 DF)mccs_ver(2.1))</capabilities>
      <vcp code="10" max="100" current="75"/>
      <vcp code="12" max="100" current="50"/>
      <vcp code="E4" max="0xFF" current="0x1FF"/>)" +
           inside + "</ddcci>";
}

class HabitsTest : public test::MachineTest {
protected:
    explicit HabitsTest(const std::string& attributes, const std::string& inside = "")
        : bus(clock()), responder(clock(), describeMonitor(monitor(attributes, inside))), host(bus)
    {
        bus.attach(sim::DdcCiResponder::kAddress, &responder);
        clock().setStepped(true);
    }

    // The Get VCP reply's payload for a code, or nothing when the monitor does not answer.
    std::optional<Bytes> getVcp(uint8_t code)
    {
        auto reply = host.request({0x01, code}, 40, 11);
        if (!reply)
            return std::nullopt;
        return Bytes(reply->begin() + 2, reply->begin() + 10);
    }
    // Milliseconds since the machine started.
    uint64_t sinceStartMs() { return (clock().nowUs() - clock().startUs()) / 1000; }
    // A Set VCP, and the time the monitor needs after it.
    void write(uint8_t code, uint16_t value)
    {
        ASSERT_TRUE(host.send({0x03, code, static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}));
        Sleep(50);
    }
    // The value the monitor answers for the code.
    int answered(uint8_t code)
    {
        const std::optional<Bytes> reply = getVcp(code);
        return reply ? (*reply)[6] << 8 | (*reply)[7] : -1;
    }

    sim::I2cBus bus;
    sim::DdcCiResponder responder;
    test::TestHost host;
};

class StaleRepliesTest : public HabitsTest {
protected:
    StaleRepliesTest() : HabitsTest(R"(stale-every="3")") {}
};

TEST_F(StaleRepliesTest, EveryThirdRequestGetsTheReplyToTheOneBefore)
{
    const Bytes brightness{0x02, 0x00, 0x10, 0x00, 0x00, 100, 0x00, 75};
    const Bytes contrast{0x02, 0x00, 0x12, 0x00, 0x00, 100, 0x00, 50};
    EXPECT_EQ(getVcp(0x10), brightness);
    EXPECT_EQ(getVcp(0x12), contrast);
    EXPECT_EQ(getVcp(0x10), contrast); // the third: the reply to the second
    EXPECT_EQ(getVcp(0x12), contrast);
    EXPECT_EQ(getVcp(0x10), brightness);
    EXPECT_EQ(getVcp(0x12), brightness); // the sixth: the reply to the fifth
}

class DroppedWritesTest : public HabitsTest {
protected:
    DroppedWritesTest() : HabitsTest(R"(drop-writes-within-ms="300")") {}
    bool write(uint16_t value)
    {
        return host.send({0x03, 0x10, static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
    }
    uint16_t brightness() { return responder.feature(0x10)->current; }
};

TEST_F(DroppedWritesTest, AWriteTooSoonAfterTheLastIsAcknowledgedAndIgnored)
{
    ASSERT_TRUE(write(40));
    EXPECT_EQ(brightness(), 40);
    Sleep(100);
    EXPECT_TRUE(write(41)); // acknowledged, unlike a monitor that refuses a write while busy
    EXPECT_EQ(brightness(), 40);
    Sleep(250);
    // 250 ms after the ignored one, which counts as the last write.
    EXPECT_TRUE(write(42));
    EXPECT_EQ(brightness(), 40);
    Sleep(300);
    EXPECT_TRUE(write(43));
    EXPECT_EQ(brightness(), 43);
    // A read is no write: once the write's time is over it is answered.
    Sleep(50);
    EXPECT_EQ(getVcp(0x10), (Bytes{0x02, 0x00, 0x10, 0x00, 0x00, 100, 0x00, 43}));
}

class OldValueAfterWriteTest : public HabitsTest {
protected:
    OldValueAfterWriteTest() : HabitsTest(R"(old-value-after-write-ms="2000")") {}
};

// A fading panel: it holds each value it takes at once, but answers the one from before until
// 2 s after the last write of the code; the buttons' change is answered at once.
TEST_F(OldValueAfterWriteTest, TheValueFromBeforeIsAnsweredUntilTwoSecondsAfterTheLastWrite)
{
    const uint64_t start = sinceStartMs();
    write(0x10, 70);
    EXPECT_EQ(responder.feature(0x10)->current, 70);
    EXPECT_EQ(answered(0x10), 75);
    EXPECT_EQ(answered(0x12), 50) << "another code answers what it holds";
    Sleep(static_cast<DWORD>(start + 1000 - sinceStartMs()));
    // A write meanwhile keeps the value from before the first and starts the 2 s again.
    write(0x10, 30);
    Sleep(static_cast<DWORD>(start + 2900 - sinceStartMs()));
    EXPECT_EQ(answered(0x10), 75);
    // The write took its bus time after the 1000 ms: 2 s after it have passed by 3100 ms.
    Sleep(static_cast<DWORD>(start + 3100 - sinceStartMs()));
    EXPECT_EQ(answered(0x10), 30);
    write(0x10, 40);
    EXPECT_EQ(answered(0x10), 30);
    // Set at the monitor's buttons: its own menu shows and answers it at once.
    ASSERT_TRUE(responder.userSetValue(0x10, 20));
    EXPECT_EQ(answered(0x10), 20);
}

class RampAfterWriteTest : public HabitsTest {
protected:
    RampAfterWriteTest() : HabitsTest(R"(ramp-after-write-ms="2000")") {}
};

// A backlight that glides: it holds each value it takes at once, and answers the values on its
// way there, on a straight line over 2 s from where it stood; a write on the way sets off from
// where the value has got to; the buttons' change is answered at once.
TEST_F(RampAfterWriteTest, ValuesOnTheWayAreAnsweredUntilTwoSecondsAfterAWrite)
{
    const uint64_t start = sinceStartMs();
    write(0x10, 35); // from 75: 20 less every second
    EXPECT_EQ(responder.feature(0x10)->current, 35);
    const struct {
        uint64_t atMs;
        int answered;
        int writes; // written at that moment after the answer, when not 0
    } moments[] = {{500, 65, 0}, {1000, 55, 75}, {2000, 65, 0}, {2950, 74, 0}, {3100, 75, 0}};
    for (const auto& moment : moments) {
        SCOPED_TRACE(moment.atMs);
        Sleep(static_cast<DWORD>(start + moment.atMs - sinceStartMs()));
        // A unit of the way is 50 ms: the bus's own time is within it.
        EXPECT_NEAR(answered(0x10), moment.answered, 1);
        if (moment.writes != 0)
            write(0x10, static_cast<uint16_t>(moment.writes));
    }
    EXPECT_EQ(answered(0x12), 50) << "another code answers what it holds";
    write(0x10, 30);
    ASSERT_TRUE(responder.userSetValue(0x10, 20));
    EXPECT_EQ(answered(0x10), 20);
}

class AsleepTest : public HabitsTest {
protected:
    AsleepTest() : HabitsTest("", R"(<asleep from-ms="1000" for-ms="2000"/><asleep from-ms="5000"/>)") {}
};

TEST_F(AsleepTest, TheMonitorAnswersNothingWhileItSleeps)
{
    struct Moment {
        uint64_t atMs;
        bool answers;
    };
    for (const Moment moment : {Moment{0, true}, {950, true}, {1000, false}, {2950, false}, {3000, true},
                                {4900, true}, {5000, false}, {60000, false}}) {
        if (sinceStartMs() < moment.atMs)
            Sleep(static_cast<DWORD>(moment.atMs - sinceStartMs()));
        SCOPED_TRACE(moment.atMs);
        const bool acknowledged = host.send({0x01, 0x10});
        EXPECT_EQ(acknowledged, moment.answers);
        // Asleep, it does not even acknowledge a read.
        Sleep(40);
        EXPECT_EQ(host.read(11).has_value(), moment.answers);
    }
}

class OddValuesTest : public HabitsTest {
protected:
    OddValuesTest() : HabitsTest(R"(vcp-version-max="0xFF")") {}
};

TEST_F(OddValuesTest, ValuesAboveTheirMaximumAreAnsweredAsDescribed)
{
    EXPECT_EQ(getVcp(0xE4), (Bytes{0x02, 0x00, 0xE4, 0x00, 0x00, 0xFF, 0x01, 0xFF}));
    EXPECT_EQ(getVcp(0xDF), (Bytes{0x02, 0x00, 0xDF, 0x00, 0x00, 0xFF, 0x02, 0x01}));
}

TEST_F(OddValuesTest, CapabilitiesComeInTheDescribedSegmentSize)
{
    const std::string text = "(vcp(10 12 DF)mccs_ver(2.1))";
    std::string assembled;
    size_t segments = 0;
    for (;;) {
        const auto offset = static_cast<uint16_t>(assembled.size());
        const auto reply = host.request({0xF3, static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset)}, 50, 38);
        ASSERT_TRUE(reply);
        const size_t length = (*reply)[1] & 0x7F;
        ASSERT_LE(length, 3u + 7u);
        if (length == 3)
            break;
        ++segments;
        assembled.append(reply->begin() + 5, reply->begin() + 2 + static_cast<ptrdiff_t>(length));
    }
    EXPECT_EQ(assembled, text);
    EXPECT_EQ(segments, (text.size() + 6) / 7);
}

} // namespace
