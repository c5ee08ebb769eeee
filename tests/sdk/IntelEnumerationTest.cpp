// The Intel CUI enumeration over the machine's CUI server: monitors on the attached Intel
// display devices with their ports, display numbers and EDIDs (extension blocks included), the
// card queries, a monitor whose EDID cannot be read, and machines without the server or with
// the other Intel vendor id.
#include "IntelTestMachine.h"

#include "support/TestEdids.h"

#include <vendors/IntelEnumDriver.h>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The ports are the values GetVendorInfoValue reports, which is how intelDisplay finds a monitor.
// The Dell and the Samsung share the first display device (both report \\.\DISPLAY1 below) and the
// BenQ is on the second.
constexpr std::uint32_t kDellPort = 0x10001;
constexpr std::uint32_t kSamsungPort = 0x20001;
constexpr std::uint32_t kBenqPort = 0x10002;

// Each test gets a fresh machine and display system from IntelTestMachine, plus a driver that is
// not yet connected; LoadLib both connects to the CUI server and registers the monitors it finds.
class IntelEnumerationTest : public test::IntelTestMachine {
protected:
    CIntelEnumDriver driver_;
};

TEST_F(IntelEnumerationTest, FindsTheMonitorsOfTheIntelDevicesWithTheirFullEdids)
{
    ASSERT_TRUE(driver_.LoadLib());
    // DisplayCount is the driver's own count; displays() walks what the driver registered in the
    // display system, and the two must agree.
    EXPECT_EQ(driver_.DisplayCount(), 3);
    ASSERT_EQ(displays().size(), 3u) << "the LG on the NVIDIA adapter is not the Intel server's";
    struct Expected {
        std::uint32_t port;
        int displayNumber;
        const char* edidName;
        const char* device;
    };
    // Display numbers run 1, 2, 3 across both devices in the order the monitors are found, so the
    // BenQ on the second device gets 3, not 1.
    const Expected expected[] = {{kDellPort, 1, "006_Dell_DELA0A4", "\\\\.\\DISPLAY1"},
                                 {kSamsungPort, 2, "007_Samsung_SAM0C18", "\\\\.\\DISPLAY1"},
                                 {kBenqPort, 3, "025_BenQ_BNQ7F05", "\\\\.\\DISPLAY2"}};
    for (const Expected& monitor : expected) {
        SCOPED_TRACE(monitor.edidName);
        CIntelDisplay* display = intelDisplay(monitor.port);
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->GetDriverType(), 1);
        EXPECT_EQ(display->VendorBlock().displayNumber, monitor.displayNumber);
        // The handle a display answers is its display number.
        EXPECT_EQ(display->GetHandle(), static_cast<DWORD>(monitor.displayNumber));
        EXPECT_STREQ(display->VendorBlock().deviceName, monitor.device);
        const std::vector<unsigned char> real = test::edidBytes(monitor.edidName);
        // The vendor block keeps only the 128-byte base block; the extension blocks are reached
        // through GetEdid.
        EXPECT_TRUE(std::equal(real.begin(), real.begin() + 128, display->VendorBlock().edid));
        unsigned char edid[512] = {};
        // size goes in as the buffer's room and comes back as the bytes written.
        int size = sizeof edid;
        ASSERT_TRUE(driver_.GetEdid(display, edid, &size));
        // The base block and the extensions its byte 126 counts (the dump itself may be longer).
        const int blocks = 1 + real[126];
        // For example, a byte 126 of 1 gives 2 blocks, so 256 bytes.
        ASSERT_EQ(size, blocks * 128);
        EXPECT_TRUE(std::equal(real.begin(), real.begin() + size, edid));
        // Any name is accepted, as "ignored" shows.
        EXPECT_TRUE(driver_.AssignOutputName(display, "ignored"));
    }
}

TEST_F(IntelEnumerationTest, ReadsOnlyTheExtensionBlocksThatFitTheBuffer)
{
    ASSERT_TRUE(driver_.LoadLib());
    const std::vector<unsigned char> real = test::edidBytes("006_Dell_DELA0A4");
    ASSERT_EQ(real[126], 1) << "one extension block";
    // Capacity and expected size: only whole blocks that fit are copied. 255 has room for the base
    // block but not the extension, so 128; 512 is more than the two blocks hold, so 256.
    const std::pair<int, int> cases[] = {{128, 128}, {255, 128}, {256, 256}, {512, 256}};
    for (const auto& [capacity, expected] : cases) {
        SCOPED_TRACE(capacity);
        unsigned char edid[512] = {};
        int size = capacity;
        ASSERT_TRUE(driver_.GetEdid(intelDisplay(kDellPort), edid, &size));
        EXPECT_EQ(size, expected);
        EXPECT_TRUE(std::equal(edid, edid + size, real.begin()));
        // size is at most 256, so edid[size] is still inside the 512-byte buffer.
        EXPECT_EQ(edid[size], 0) << "nothing past the blocks that fit";
    }
}

TEST_F(IntelEnumerationTest, AMonitorWhoseEdidFailsIsSkippedAndTheNextOnItsDeviceStillFound)
{
    // Set before LoadLib so that the enumeration itself meets the failing read.
    cui().failEdidOf("dell");
    ASSERT_TRUE(driver_.LoadLib());
    EXPECT_EQ(intelDisplay(kDellPort), nullptr);
    CIntelDisplay* samsung = intelDisplay(kSamsungPort);
    ASSERT_NE(samsung, nullptr);
    // The Dell used up number 1, so the numbers still index the monitor-id list.
    EXPECT_EQ(samsung->VendorBlock().displayNumber, 2);
    unsigned char edid[256] = {};
    int size = sizeof edid;
    ASSERT_TRUE(driver_.GetEdid(samsung, edid, &size));
    const std::vector<unsigned char> real = test::edidBytes("007_Samsung_SAM0C18");
    ASSERT_EQ(size, 256);
    EXPECT_TRUE(std::equal(edid, edid + size, real.begin()));
    EXPECT_NE(intelDisplay(kBenqPort), nullptr);
    // Only the two registered monitors are counted.
    EXPECT_EQ(driver_.DisplayCount(), 2);
}

TEST_F(IntelEnumerationTest, AnswersTheFirstDeviceForIndexZeroAndOneAndFailsPastTheList)
{
    sCardInfo card{};
    // Before LoadLib the query fails and cardCount stays at the 0 of the zeroed record.
    EXPECT_FALSE(driver_.GetCardInfo(0, &card)) << "not connected yet";
    EXPECT_EQ(card.cardCount, 0);
    ASSERT_TRUE(driver_.LoadLib());
    for (const int index : {0, 1}) {
        card = {};
        ASSERT_TRUE(driver_.GetCardInfo(index, &card));
        EXPECT_EQ(card.cardCount, 2) << "one card per attached Intel display device";
        EXPECT_EQ(card.PciID, 0x8086);
        EXPECT_EQ(card.ChipID, 0xFACE);
    }
    card = {};
    // Index 2 still answers; index 3 fails, yet the failing call still fills in the card count.
    EXPECT_TRUE(driver_.GetCardInfo(2, &card));
    EXPECT_EQ(card.PciID, 0x8086);
    card = {};
    EXPECT_FALSE(driver_.GetCardInfo(3, &card));
    EXPECT_EQ(card.cardCount, 2);

    sDriverInfo info{};
    // The values are compared as the driver reports them.
    ASSERT_EQ(driver_.GetDriverInfo(&info), 1);
    EXPECT_STREQ(info.apiName, "INTEL API");
    EXPECT_EQ(info.ApiCode, 6);
    EXPECT_EQ(info.DriverCaps, 0x00E80423u);
}

TEST_F(IntelEnumerationTest, ReconnectingRebuildsTheDisplaysFromOne)
{
    ASSERT_TRUE(driver_.LoadLib());
    // A second LoadLib rebuilds the list instead of adding to it: still three displays, and
    // numbering restarts at 1.
    ASSERT_TRUE(driver_.LoadLib());
    EXPECT_EQ(displays().size(), 3u);
    EXPECT_EQ(intelDisplay(kDellPort)->VendorBlock().displayNumber, 1);
    EXPECT_TRUE(driver_.UnloadLib());
    // Only the first UnloadLib succeeds; after it enumeration fails and the display system is left
    // empty.
    EXPECT_FALSE(driver_.UnloadLib());
    EXPECT_FALSE(driver_.EnumerateDisplays()) << "no server connection";
    EXPECT_TRUE(displays().empty());
}

class IntelWithoutServerTest : public test::IntelTestMachine {
protected:
    // The machine is built with no CUI server, so LoadLib has nothing to connect to.
    IntelWithoutServerTest() : IntelTestMachine({.cuiServer = false}) {}
};

TEST_F(IntelWithoutServerTest, DoesNotLoadAndRegistersNothing)
{
    CIntelEnumDriver driver;
    EXPECT_FALSE(driver.LoadLib());
    EXPECT_TRUE(displays().empty());
}

class IntelOtherVendorIdTest : public test::IntelTestMachine {
protected:
    // The machine's Intel adapter reports the vendor id "8088" instead of the default.
    IntelOtherVendorIdTest() : IntelTestMachine({.intelVendorId = "8088"}) {}
};

TEST_F(IntelOtherVendorIdTest, AcceptsTheSecondIntelVendorId)
{
    CIntelEnumDriver driver;
    ASSERT_TRUE(driver.LoadLib());
    EXPECT_EQ(displays().size(), 3u);
    sCardInfo card{};
    ASSERT_TRUE(driver.GetCardInfo(0, &card));
    // The card's PciID follows the adapter's vendor id.
    EXPECT_EQ(card.PciID, 0x8088);
}

} // namespace
