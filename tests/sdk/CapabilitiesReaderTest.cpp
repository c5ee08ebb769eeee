// The capabilities reader against the simulated monitors: the segment protocol and its faults,
// the cache in the display's record, parsing into the record's tables, the power emulation that
// depends on them, and the getter's texts read from the monitor.
#include "DdcCiTestMachine.h"

#include <Capstring.h>
#include <RegistryHelpers.h>
#include <RuntimeSettings.h>

#include <cstring>
#include <string>

namespace {

using Direction = sim::I2cTransaction::Direction;

constexpr const char* kDellCapabilities =
    "(prot(monitor)type(LCD)model(P2414H)cmds(01 02 03 07 0C E3 F3)vcp(02 04 05 08 10 12 14(05 08 0B 0C) 16 18 1A 52 "
    "60(01 03 0F) AA AC AE B2 B6 C6 C8 C9 D6(01 04 05) DC(00 02 03 05) DF E0 E1 E2(00 01 02 04 06 0E 12 14) F0(00 01) "
    "F1(01) F2 FD)mswhql(1)asset_eep(40)mccs_ver(2.1))";

class CapabilitiesReaderTest : public test::DdcCiTestMachine {
protected:
    // The Dell's DDC/CI side, replaced by one that sends `capabilities`.
    // `replyMs`, when given, is what it needs before each reply; `earlyRead` what it answers a
    // read made before then.
    sim::DdcCiResponder& dellSends(const std::string& capabilities,
                                   sim::DdcCiDescription::CapabilitiesEnd end = {}, DWORD replyMs = 0,
                                   sim::DdcCiDescription::EarlyRead earlyRead = {})
    {
        sim::DdcCiDescription description;
        description.capabilities = capabilities;
        description.capabilitiesEnd = end;
        description.earlyRead = earlyRead;
        if (replyMs > 0) {
            description.timing.getVcpMs = replyMs;
            description.timing.capabilitiesMs = replyMs;
        }
        description.features[0xDF] = sim::VcpFeature{};
        description.features[0xDF].code = 0xDF;
        description.features[0xDF].maximum = 0xFFFF;
        description.features[0xDF].current = 0x0201;
        return machine().component<sim::DdcCiMonitors>().attach("dell-s2817q", description);
    }
    void setFaults(const sim::DdcCiFaults& faults) { dellSide().setFaults(faults); }
    // The Dell's record as its enumeration leaves it, with nothing fetched and no failed fetch.
    void resetDellRecord()
    {
        g_pCaching->ClearCache();
        dell->SetDDCResult(1);
        record(0).enumerated = 1;
        record(0).displayPort = 0x1000;
        record(0).ddcUsable = 1;
    }

    // The offsets of the capabilities requests on the Dell's bus, in order.
    std::vector<int> requestedOffsets()
    {
        std::vector<int> offsets;
        for (const auto& transaction : traffic())
            if (transaction.direction == Direction::Write && transaction.bytes.size() == 6 &&
                transaction.bytes[2] == 0xF3)
                offsets.push_back(transaction.bytes[3] << 8 | transaction.bytes[4]);
        return offsets;
    }

    std::string capString(test::I2cTestDisplay& display, bool* ok = nullptr)
    {
        std::string text(16384, '#');
        int size = static_cast<int>(text.size());
        const BOOL read = display.GetCapString(text.data(), &size);
        if (ok)
            *ok = read;
        return read ? std::string(text.c_str()) : std::string();
    }
};

TEST_F(CapabilitiesReaderTest, TheStringIsReadInSegmentsOnceAndKeptInTheRecord)
{
    bool ok = false;
    EXPECT_EQ(capString(*dell, &ok), kDellCapabilities);
    ASSERT_TRUE(ok);
    EXPECT_EQ(requestedOffsets(), (std::vector<int>{0, 32, 64, 96, 128, 160, 192, 224, 256, 274}));
    EXPECT_EQ(record(0).capsFetched, 1);
    EXPECT_EQ(record(0).capsLength, static_cast<int>(std::strlen(kDellCapabilities)) + 1);
    EXPECT_STREQ(record(0).capsText, kDellCapabilities);

    dellBus().clearLog();
    EXPECT_EQ(capString(*dell), kDellCapabilities);
    // Read from the record, the text reports its length as a read from the monitor does.
    std::string kept(2048, '#');
    int keptSize = static_cast<int>(kept.size());
    ASSERT_TRUE(dell->GetCapString(kept.data(), &keptSize));
    EXPECT_EQ(keptSize, static_cast<int>(std::strlen(kDellCapabilities)));
    char small[100];
    std::memset(small, '#', sizeof small);
    int size = sizeof small;
    EXPECT_FALSE(dell->GetCapString(small, &size)); // too short: nothing, and no success
    EXPECT_EQ(small[0], '#');
    EXPECT_EQ(dell->GetCapStringLength(), static_cast<int>(std::strlen(kDellCapabilities)) + 1);
    EXPECT_TRUE(traffic().empty());
}

TEST_F(CapabilitiesReaderTest, SegmentFaults)
{
    struct Case {
        const char* name;
        std::string capabilities;
        sim::DdcCiFaults faults; // the first faulty reply is the presence probe's
        bool succeeds;
        std::vector<int> offsets;
    };
    sim::DdcCiFaults badChecksum;
    badChecksum.badChecksum = 2;
    sim::DdcCiFaults wrongEcho;
    wrongEcho.wrongEcho = 2;
    sim::DdcCiFaults fourFailures;
    fourFailures.wrongEcho = 5;
    sim::DdcCiFaults threeFailures;
    threeFailures.wrongEcho = 4;
    const std::string shortText = "vcp(10 12)";
    const Case cases[] = {
        {"an immediate end segment", "", {}, true, {0}},
        {"a bad checksum, then the same bytes", shortText, badChecksum, true, {0, 0, 10}},
        {"a wrong offset echo", shortText, wrongEcho, true, {0, 0, 10}},
        {"three failed reads", shortText, threeFailures, true, {0, 0, 0, 0, 10}},
        {"four failed reads", shortText, fourFailures, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetDellRecord();
        dellSends(c.capabilities).setFaults(c.faults);
        dellBus().clearLog();
        bool ok = false;
        EXPECT_EQ(capString(*dell, &ok), c.succeeds ? c.capabilities : "");
        EXPECT_EQ(ok, c.succeeds ? TRUE : FALSE);
        EXPECT_EQ(requestedOffsets(), c.offsets);
        EXPECT_EQ(record(0).capsFetched, c.succeeds ? 1 : 0);
        if (c.succeeds)
            EXPECT_EQ(record(0).capsLength, static_cast<int>(c.capabilities.size()) + 1);
    }
}

TEST_F(CapabilitiesReaderTest, ANullMessageEndsTheStringOnlyAfterItsText)
{
    const std::string text = "(prot(monitor)type(LCD)vcp(10 12 60(01 03 0F)))";
    dellSends(text, sim::DdcCiDescription::CapabilitiesEnd::NullMessage);
    bool ok = false;
    EXPECT_EQ(capString(*dell, &ok), text);
    EXPECT_TRUE(ok);
    EXPECT_EQ(requestedOffsets(), (std::vector<int>{0, 32, 47}));
    EXPECT_TRUE(dell->CapsIsCapSupported(0x60));

    // A null message instead of the first segment tells nothing of the string.
    resetDellRecord();
    dellSends("", sim::DdcCiDescription::CapabilitiesEnd::NullMessage);
    capString(*dell, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(record(0).capsFetched, 0);
}

TEST_F(CapabilitiesReaderTest, AVerificationWaitsBeforeItReadsAgain)
{
    sim::DdcCiFaults faults;
    faults.badChecksum = 2;
    dellSends("vcp(10)").setFaults(faults);
    ASSERT_EQ(capString(*dell), "vcp(10)");
    const auto log = traffic();
    // The second request for offset 0 and the read 300 ms after it.
    int requests = 0;
    for (size_t i = 0; i + 1 < log.size(); ++i) {
        if (log[i].direction == Direction::Write && log[i].bytes.size() == 6 && log[i].bytes[2] == 0xF3 &&
            ++requests == 2) {
            EXPECT_EQ(log[i + 1].direction, Direction::Read);
            EXPECT_GE(log[i + 1].timeUs - log[i].timeUs, 300000u);
        }
    }
    EXPECT_EQ(requests, 3);
}

TEST_F(CapabilitiesReaderTest, AMonitorSlowerThanTheStandardIsWaitedForRatherThanAskedAgain)
{
    // It needs 100 ms before each reply and takes no request while it works on one: each read
    // that comes too soon is made again later, and every request is sent once. The reads wait
    // up to 320 ms after a request. Stepped, so that a busy host stretches no wait.
    clock().setStepped(true);
    struct Case {
        DWORD replyMs;
        bool succeeds;
    };
    for (const Case& c : {Case{100, true}, Case{300, true}, Case{400, false}}) {
        SCOPED_TRACE(c.replyMs);
        resetDellRecord();
        dellSends("vcp(10 12 DF)model(W2413)", {}, c.replyMs);
        dellBus().clearLog();
        bool ok = false;
        EXPECT_EQ(capString(*dell, &ok), c.succeeds ? "vcp(10 12 DF)model(W2413)" : "");
        EXPECT_EQ(ok, c.succeeds ? TRUE : FALSE);
        if (!c.succeeds)
            continue;
        EXPECT_EQ(requestedOffsets(), (std::vector<int>{0, 25}));
        // The presence probe's request once, then one request per segment.
        std::vector<sim::I2cTransaction> requests;
        for (const auto& transaction : traffic())
            if (transaction.direction == Direction::Write)
                requests.push_back(transaction);
        ASSERT_EQ(requests.size(), 3u);
        EXPECT_EQ(requests[0].bytes[2], 0x01);
        EXPECT_EQ(requests[0].bytes[3], 0xDF);
    }
}

TEST_F(CapabilitiesReaderTest, ASlowMonitorsNullMessageBeforeItsSegmentIsNotTheEndOfItsString)
{
    // It needs 100 ms before each reply and answers a read made sooner with the null message:
    // that null message is the monitor at work, before the first segment as after a cut one,
    // and the segment is read later; once the string is whole, a null message ends it.
    clock().setStepped(true);
    using End = sim::DdcCiDescription::CapabilitiesEnd;
    const std::string text = "(prot(monitor)type(LCD)model(W2413)vcp(02 04 10 12 14(05 06 08) DF 60(01 03 11)))";
    for (const End end : {End{}, End::NullMessage}) {
        SCOPED_TRACE(end == End::NullMessage ? "ends with the null message" : "ends with an empty segment");
        resetDellRecord();
        dellSends(text, end, 100, sim::DdcCiDescription::EarlyRead::NullMessage);
        dellBus().clearLog();
        bool ok = false;
        EXPECT_EQ(capString(*dell, &ok), text);
        EXPECT_TRUE(ok);
        EXPECT_EQ(requestedOffsets(), (std::vector<int>{0, 32, 64, 81}));
        EXPECT_TRUE(dell->CapsIsCapSupported(0x60));
    }
}

TEST_F(CapabilitiesReaderTest, ANullMessageAfterAStringLeftOpenEndsItOnlyWhenTheAwaitedReadsStillGetIt)
{
    // Its VCP list has closed, a parenthesis around or after it is still open: a null message
    // may be the end or a slow monitor at work on the next segment. One that keeps coming over
    // the reads that await a slow reply is the end; one a later read replaces is not.
    clock().setStepped(true);
    using End = sim::DdcCiDescription::CapabilitiesEnd;
    using Early = sim::DdcCiDescription::EarlyRead;
    // A ViewSonic's string: its list closes at byte 213 of 260, so from offset 224 on a null
    // message may be either; and the same with a model that holds its own "(".
    const std::string viewSonic = "(prot(monitor)type(lcd)model(W2413)cmds(01 02 03 07 0C 4E F3 E3)vcp(02 04 05 08 "
                                  "0B 0C 10 12 14(05 06 08 0B) 16 18 1A 52 AC AE B2 B6 C0 C6 C8 C9 CC(02 03 04 05 06 "
                                  "09 0A 0D 12 14 1E) D6(01 05) DF 60(01 03 11) 62 8D)mswhql(1)mccs_ver(2.0)"
                                  "asset_eep(32)mpu_ver(01))";
    std::string modelOpen = viewSonic;
    modelOpen.replace(modelOpen.find("W2413"), 5, "W2413(HDMI");
    const std::string outerLeftOpen = "(prot(monitor)type(lcd)model(s3219d)vcp(10 12 60(0f 11 12 ))mccs_ver(2.1)";
    const std::string strayOpen = "(prot(monitor)type(lcd)model(s3219d)vcp(10 12 60(0f 11 12 ))mccs_ver(2.1))(";
    // The ViewSonic's string sent without the parentheses around it, which balances after each
    // segment: blanks after its first put the end of the segment at 224 right after "mswhql(1)".
    const std::string unwrapped = "prot(monitor)   " + viewSonic.substr(14, viewSonic.size() - 15);
    struct Case {
        const char* what;
        std::string text;
        End end;
        DWORD replyMs;
        Early early;
        std::vector<int> offsets;
    };
    const Case cases[] = {
        {"the null message to early reads, after the list closed", viewSonic, End::EmptySegment, 100,
         Early::NullMessage, {0, 32, 64, 96, 128, 160, 192, 224, 256, 260}},
        {"a model holding a parenthesis, ended by the null message", modelOpen, End::NullMessage, 100,
         Early::NullMessage, {0, 32, 64, 96, 128, 160, 192, 224, 256, 265}},
        {"the outer parenthesis left open, ended by the null message", outerLeftOpen, End::NullMessage, 0,
         Early::NoReply, {0, 32, 64, 73}},
        {"a stray parenthesis after the string, ended by the null message", strayOpen, End::NullMessage, 100,
         Early::NullMessage, {0, 32, 64, 75}},
        {"no parentheses around the string, the null message to early reads", unwrapped, End::EmptySegment, 100,
         Early::NullMessage, {0, 32, 64, 96, 128, 160, 192, 224, 256, 261}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resetDellRecord();
        dellSends(c.text, c.end, c.replyMs, c.early);
        dellBus().clearLog();
        bool ok = false;
        EXPECT_EQ(capString(*dell, &ok), c.text);
        EXPECT_TRUE(ok);
        EXPECT_EQ(requestedOffsets(), c.offsets);
        EXPECT_TRUE(dell->CapsIsCapSupported(0x60));
    }

    // A null message before the list closes is never the end: each request's reads get only
    // null messages, and the string is not taken.
    resetDellRecord();
    dellSends("(prot(monitor)type(lcd)vcp(10 12 60(0f 11", End::NullMessage);
    dellBus().clearLog();
    bool ok = true;
    capString(*dell, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(record(0).capsFetched, 0);
    EXPECT_EQ(requestedOffsets(), (std::vector<int>{0, 32, 41, 41, 41, 41}));
}

TEST_F(CapabilitiesReaderTest, APresenceReplyThatCameGarbledIsAskedForOnceMore)
{
    // The first reply to the presence request lost its leading byte on the way. The monitor is
    // asked once more, rather than taken to lack DDC/CI and left unread until the cache is cleared.
    const test::Bytes versionReply =
        test::withReplyChecksum({0x6E, 0x88, 0x02, 0x00, 0xDF, 0x00, 0xFF, 0xFF, 0x02, 0x01});
    scripted().script({test::Bytes(versionReply.begin() + 1, versionReply.end()), versionReply,
                       test::withReplyChecksum({0x6E, 0x8A, 0xE3, 0x00, 0x00, 'v', 'c', 'p', '(', '1', '0', ')'}),
                       test::withReplyChecksum({0x6E, 0x83, 0xE3, 0x00, 0x07})});
    bool ok = false;
    EXPECT_EQ(capString(*dell, &ok), "vcp(10)");
    EXPECT_TRUE(ok);
    EXPECT_EQ(record(0).capsFetched, 1);
    int presenceRequests = 0;
    for (const auto& transaction : traffic())
        if (transaction.direction == Direction::Write && transaction.bytes.size() == 5 &&
            transaction.bytes[2] == 0x01 && transaction.bytes[3] == 0xDF)
            ++presenceRequests;
    EXPECT_EQ(presenceRequests, 2);
}

TEST_F(CapabilitiesReaderTest, AMonitorThatNeverEndsIsStopped)
{
    sim::DdcCiFaults faults;
    faults.endlessCapabilities = true;
    dellSends(kDellCapabilities).setFaults(faults);
    bool ok = true;
    capString(*dell, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(record(0).capsFetched, 0);
    const std::vector<int> offsets = requestedOffsets();
    ASSERT_FALSE(offsets.empty());
    EXPECT_EQ(offsets.back(), CCapstring::kMaxTextLength);
}

TEST_F(CapabilitiesReaderTest, ALongStringIsReadOnceAndParsedWhole)
{
    std::string text = "(prot(monitor)vcp(10 12 ";
    while (text.size() < 1400)
        text += "14(01 02 03 04 05 06 07 08) ";
    text += "F4))";
    dellSends(text);
    EXPECT_EQ(capString(*dell), text);
    EXPECT_EQ(record(0).capsFetched, 1);
    EXPECT_EQ(record(0).capsLength, static_cast<int>(text.size()) + 1);
    EXPECT_EQ(std::string(record(0).capsText), text.substr(0, 1023));

    dellBus().clearLog();
    EXPECT_EQ(capString(*dell), text);
    EXPECT_TRUE(dell->CapsIsCapSupported(0xF4)); // listed beyond the record's 1023 characters
    EXPECT_TRUE(dell->CapsIsCapSupported(0x14));
    EXPECT_FALSE(dell->CapsIsCapSupported(0x16));
    EXPECT_TRUE(traffic().empty());
}

TEST_F(CapabilitiesReaderTest, ParsingFillsTheRecordAndReplacesWhatItHeld)
{
    ASSERT_TRUE(dell->ParseCapString());
    EXPECT_STREQ(record(0).capsModel, "P2414H");
    EXPECT_STREQ(record(0).capsMccsVersion, "2.1");
    EXPECT_STREQ(record(0).capsMpuVersion, "n/a");
    EXPECT_STREQ(record(0).capsAssetEeprom, "40");
    EXPECT_EQ(dell->GetDiscreteCapCount(), 7);
    EXPECT_EQ(dell->GetContinuousCapCount(), 23);
    int values[32] = {};
    ASSERT_TRUE(dell->GetDiscreteCapValues(0x60, values, sizeof values));
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[2], 0x0F);
    EXPECT_FALSE(dell->GetDiscreteCapValues(0x60, values, 64)); // too short for the list

    // A shorter string leaves nothing of the longer one behind; an empty table counts 0.
    ASSERT_TRUE(dell->SetCapsToCache("vcp(00 14(01))", 15));
    g_pCapstring->ResetParsedFlag(dell.get());
    ASSERT_TRUE(dell->ParseCapString());
    EXPECT_EQ(dell->GetDiscreteCapCount(), 1);
    EXPECT_EQ(dell->GetContinuousCapCount(), 0);
    EXPECT_TRUE(dell->CapsIsCapSupported(0));
    EXPECT_FALSE(dell->CapsIsCapSupported(0x10));

    // Code 00 is the display's own: another display's string without it says no.
    record(1).ddcUsable = 1;
    ASSERT_TRUE(aoc->SetCapsToCache("vcp(10)", 8));
    EXPECT_FALSE(aoc->CapsIsCapSupported(0));
    EXPECT_TRUE(aoc->CapsIsCapSupported(0x10));
}

TEST_F(CapabilitiesReaderTest, PowerConsumptionIsKeptForMonitorsWithoutItsCodes)
{
    record(0).edid[8] = 0x22; // "HWP"
    record(0).edid[9] = 0xF0;
    ASSERT_TRUE(dell->SetCapsToCache("vcp(10 12 D6(01 04))", 21));
    unsigned char message[8];
    int length = 0;

    // Without the record's key the monitor gets the write.
    ASSERT_TRUE(dell->SetVCP(0xEF, 0x0702, message, &length));
    ASSERT_EQ(traffic().size(), 1u);
    EXPECT_EQ(traffic()[0].bytes, (test::Bytes{0x51, 0x84, 0x03, 0xEF, 0x07, 0x02, 0x52}));

    ASSERT_EQ(SetRuntimeString(kSettingPowerConsumptionRegPath, "Software\\Test\\Power"), ERROR_SUCCESS);
    dellBus().clearLog();
    EXPECT_TRUE(dell->SetVCP(0xEF, 0x0702, message, &length));
    EXPECT_TRUE(dell->SetVCP(0xF0, 0x0150, message, &length));
    EXPECT_TRUE(traffic().empty());
    ScopedRegKey key;
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, "Software\\Test\\Power", KEY_READ), ERROR_SUCCESS);
    std::vector<unsigned char> stored;
    char pnpId[16];
    int size = sizeof pnpId;
    ASSERT_TRUE(dell->GetDisplayInfo(118, pnpId, &size));
    ASSERT_EQ(ReadRegistryBytes(key.get(), pnpId, stored), ERROR_SUCCESS);
    EXPECT_EQ(stored, (std::vector<unsigned char>{0x07, 0, 0, 0x01, 0x50, 0, 0, 0, 0, 0, 0}));

    // Slot 6 lies outside the record: refused, and nothing is written.
    EXPECT_TRUE(dell->SetVCP(0xEF, 0x0806, message, &length));
    EXPECT_FALSE(dell->SetVCP(0xF0, 0xFFFF, message, &length));
    ASSERT_EQ(ReadRegistryBytes(key.get(), pnpId, stored), ERROR_SUCCESS);
    EXPECT_EQ(stored, (std::vector<unsigned char>{0x08, 0, 0, 0x01, 0x50, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(traffic().empty());
}

TEST_F(CapabilitiesReaderTest, GetterTextsReadFromTheMonitor)
{
    const auto text = [](test::I2cTestDisplay& display, int id) {
        char buffer[128] = {};
        int size = sizeof buffer;
        return display.GetDisplayInfo(id, buffer, &size) ? std::string(buffer) : std::string("<failed>");
    };
    EXPECT_EQ(text(*dell, 109), "2.1"); // the version is the current value's high and low byte
    EXPECT_EQ(text(*dell, 110), "RealTek FF00");
    EXPECT_EQ(text(*dell, 111), "1. 2");
    EXPECT_STREQ(record(0).vcpVersionText, "2.1");
    dellBus().clearLog();
    EXPECT_EQ(text(*dell, 109), "2.1");
    EXPECT_TRUE(traffic().empty());

    EXPECT_EQ(text(*aoc, 109), "<failed>");
    EXPECT_EQ(text(*aoc, 110), "(n/a)");
    EXPECT_EQ(text(*aoc, 111), "(n/a)");

    EXPECT_EQ(text(*dell, 116), "<failed>");
    EXPECT_STREQ(record(0).capsModel, "P2414H");
}

TEST_F(CapabilitiesReaderTest, AControllerWithoutMaximum)
{
    scripted().script({test::withReplyChecksum({0x6E, 0x88, 0x02, 0x00, 0xC8, 0x00, 0x00, 0x00, 0x02, 0x09})});
    char buffer[64] = {};
    int size = sizeof buffer;
    ASSERT_TRUE(dell->GetDisplayInfo(110, buffer, &size));
    EXPECT_STREQ(buffer, "RealTek 2");
}

} // namespace
