// The drivers' fallback to the Windows monitor-configuration API, against the default
// machine's monitors: the Dell on \\.\DISPLAY1 speaks DDC/CI, the AOC on \\.\DISPLAY2 does not.
#include "SdkFakes.h"
#include "support/MachineTest.h"

#include <Driver.h>
#include <VMKDisplaySystem.h>

#include <sim/Machine.h>
#include <sim/ddcci/DdcCiMonitors.h>

#include <cstring>
#include <string>

namespace {

using test::fakeDisplay;

// The capabilities string of the simulated DDC/CI monitor on DISPLAY1. A read must return it byte
// for byte, whole.
constexpr const char* kDellCapabilities =
    "(prot(monitor)type(LCD)model(P2414H)cmds(01 02 03 07 0C E3 F3)vcp(02 04 05 08 10 12 14(05 08 0B 0C) 16 18 1A 52 "
    "60(01 03 0F) AA AC AE B2 B6 C6 C8 C9 D6(01 04 05) DC(00 02 03 05) DF E0 E1 E2(00 01 02 04 06 0E 12 14) F0(00 01) "
    "F1(01) F2 FD)mswhql(1)asset_eep(40)mccs_ver(2.1))";

class VistaFallbackTest : public test::MachineTest {
protected:
    VistaFallbackTest() : MachineTest(kFast) {}

    // The bus log and responder of the DISPLAY1 monitor's simulated device. The log is how the
    // tests see whether a call reached the monitor at all.
    sim::I2cBus& dellBus() { return machine().component<sim::DdcCiMonitors>().bus("dell-s2817q"); }
    sim::DdcCiResponder& dellSide() { return *machine().component<sim::DdcCiMonitors>().responder("dell-s2817q"); }

    // Machine time (microseconds) from the Dell's last bus transaction to now.
    uint64_t sinceLastTransactionUs()
    {
        const auto log = dellBus().log();
        EXPECT_FALSE(log.empty());
        // Returns 0 on an empty log after the EXPECT above has already failed, so the caller's >=
        // check also fails without reading past an empty log.
        return log.empty() ? 0 : clock().nowUs() - log.back().timeUs;
    }

    // The displays at indexes 0 and 1 carry the device names that the Vista calls look up in the
    // map built by enumeration.
    test::FakeDriver driver_{kDriverGeneric};
    std::shared_ptr<test::FakeDisplay> dell = fakeDisplay(kDriverGeneric, 0, "\\\\.\\DISPLAY1");
    std::shared_ptr<test::FakeDisplay> aoc = fakeDisplay(kDriverGeneric, 1, "\\\\.\\DISPLAY2");
};

TEST_F(VistaFallbackTest, NothingAnswersBeforeTheMapIsEnumerated)
{
    int type = 7;
    DWORD maximum = 7, current = 7;
    // Before enumeration the map is empty, so every call fails without any bus traffic and leaves
    // the outputs at 7.
    EXPECT_FALSE(driver_.VistaGetVCPFeature(dell.get(), 0x10, &type, &maximum, &current));
    EXPECT_FALSE(driver_.VistaSetVCPFeature(dell.get(), 0x10, 20));
    sDriverInfo info{};
    EXPECT_FALSE(driver_.VistaGetDriverInfo(dell.get(), &info));
    EXPECT_TRUE(dellBus().log().empty());
    EXPECT_EQ(type, 7);
}

TEST_F(VistaFallbackTest, ValuesReachTheMonitorsTableWithAPauseAfterEachCall)
{
    // Enumeration builds the source-to-monitor map. Clearing the log afterwards keeps the
    // enumeration's own bus traffic out of the checks.
    ASSERT_EQ(driver_.EnumerateDisplays(), 1);
    dellBus().clearLog();

    int type = 7;
    DWORD maximum = 0, current = 0;
    ASSERT_TRUE(driver_.VistaGetVCPFeature(dell.get(), 0x10, &type, &maximum, &current));
    EXPECT_EQ(type, 0);
    EXPECT_EQ(maximum, 100u);
    EXPECT_EQ(current, 75u);
    // At least 80 ms of machine time passes between the last bus transaction and the call's
    // return.
    EXPECT_GE(sinceLastTransactionUs(), 80000u);

    ASSERT_TRUE(driver_.VistaSetVCPFeature(dell.get(), 0x10, 30));
    // The set reaches the responder's feature table, and the next read returns the new 30.
    EXPECT_EQ(dellSide().feature(0x10)->current, 30);
    EXPECT_GE(sinceLastTransactionUs(), 80000u);
    ASSERT_TRUE(driver_.VistaGetVCPFeature(dell.get(), 0x10, &type, &maximum, &current));
    EXPECT_EQ(current, 30u);

    // The AOC has no DDC/CI: the call fails and the outputs say nothing.
    type = 7;
    maximum = current = 7;
    // A monitor without DDC/CI zeroes maximum and current on failure. An unknown device, in the
    // next test, leaves them as they were.
    EXPECT_FALSE(driver_.VistaGetVCPFeature(aoc.get(), 0x10, &type, &maximum, &current));
    EXPECT_EQ(maximum, 0u);
    EXPECT_EQ(current, 0u);
    EXPECT_TRUE(driver_.VistaIsDDCSupported(dell.get()));
    EXPECT_FALSE(driver_.VistaIsDDCSupported(aoc.get()));
}

TEST_F(VistaFallbackTest, AnUnknownDeviceLeavesTheOutputsAsTheyWere)
{
    ASSERT_EQ(driver_.EnumerateDisplays(), 1);
    dellBus().clearLog();
    // DISPLAY3 is not in the map, and the second display has no device name at all. Both must fail
    // before any bus traffic.
    for (const auto& display : {fakeDisplay(kDriverGeneric, 2, "\\\\.\\DISPLAY3"), fakeDisplay(kDriverGeneric, 2)}) {
        int type = 7;
        DWORD maximum = 8, current = 9;
        EXPECT_FALSE(driver_.VistaGetVCPFeature(display.get(), 0x10, &type, &maximum, &current));
        EXPECT_EQ(type, 7);
        EXPECT_EQ(maximum, 8u);
        EXPECT_EQ(current, 9u);
        EXPECT_FALSE(driver_.VistaSetVCPFeature(display.get(), 0x10, 1));
        char text[16] = "untouched";
        EXPECT_FALSE(driver_.VistaGetCapabilities(display.get(), text, sizeof text));
        EXPECT_STREQ(text, "untouched");
        EXPECT_FALSE(driver_.VistaIsDDCSupported(display.get()));
    }
    EXPECT_TRUE(dellBus().log().empty());
}

TEST_F(VistaFallbackTest, CapabilitiesComeWholeFromOneReadOrNotAtAll)
{
    ASSERT_EQ(driver_.EnumerateDisplays(), 1);
    dellBus().clearLog();
    std::string whole(2048, 'x');
    ASSERT_TRUE(driver_.VistaGetCapabilities(dell.get(), whole.data(), static_cast<int>(whole.size())));
    // A 2048-byte buffer holds the whole string with its terminator.
    EXPECT_STREQ(whole.c_str(), kDellCapabilities);
    // The string was read once: one request for its first segment.
    size_t firstSegments = 0;
    // A DDC/CI capabilities request is a 6-byte write with opcode 0xF3 at byte 2 and the offset at
    // bytes 3 and 4. Counting offset-0 requests counts the reads started from the beginning.
    for (const auto& transaction : dellBus().log())
        firstSegments += transaction.direction == sim::I2cTransaction::Direction::Write &&
                         transaction.bytes.size() == 6 && transaction.bytes[2] == 0xF3 && transaction.bytes[3] == 0 &&
                         transaction.bytes[4] == 0;
    EXPECT_EQ(firstSegments, 1u);
    EXPECT_GE(sinceLastTransactionUs(), 80000u);

    // A cut string would lose the codes listed last: a caller with too little room gets none.
    char small[33];
    std::memset(small, 'x', sizeof small);
    // A capacity of 32 is well below the string's length, so the call fails and writes nothing.
    EXPECT_FALSE(driver_.VistaGetCapabilities(dell.get(), small, 32));
    EXPECT_EQ(small[0], 'x');
}

TEST_F(VistaFallbackTest, DriverInfoOfTheFallbackPathOnAnyDriver)
{
    // VistaReenumerate builds the map by itself, without EnumerateDisplays.
    ASSERT_EQ(driver_.VistaReenumerate(), 1);
    sDriverInfo info;
    // Filling with 0xAB shows which bytes the call writes: version is reset to 0 and every
    // reserved byte to zero.
    std::memset(&info, 0xAB, sizeof info);
    info.version = 4;
    ASSERT_TRUE(driver_.VistaGetDriverInfo(aoc.get(), &info));
    EXPECT_STREQ(info.apiName, "Vista API");
    EXPECT_EQ(info.ApiCode, 3);
    EXPECT_EQ(info.DriverCaps, 0x623u);
    EXPECT_EQ(info.version, 0);
    for (unsigned char byte : info.reserved)
        EXPECT_EQ(byte, 0);
    // A display without a device name is not in the map and gets no driver info.
    EXPECT_FALSE(driver_.VistaGetDriverInfo(fakeDisplay(kDriverGeneric).get(), &info));
}

} // namespace
