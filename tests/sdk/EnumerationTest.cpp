// The enumeration that relates a driver's displays to the monitors Windows lists, fills the
// display cache and probes displays Windows does not list; and the desktop snapshot that finds
// a monitor device by EDID.
#include "I2cTestDriver.h"
#include "support/MachineTest.h"

#include <Caching.h>
#include <DisplayTopology.h>
#include <Enumeration.h>
#include <VMKDisplaySystem.h>

#include <sim/Displays.h>
#include <sim/ddcci/DdcCiMonitors.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using test::I2cTestDisplay;
using test::I2cTestDriver;

// Written into two reserved fields of the cache section at setup; expectTrailerIntact finds it
// unchanged only if enumeration left those fields alone.
constexpr int kSentinel = 0x5A5A5A5A;

// The base block of `edid` with another product code, so that Windows files it under another
// model; the checksum is made good again.
Bytes otherProduct(Bytes edid, int product)
{
    // Resizing to 128 drops any extension blocks, so the checksum below covers exactly bytes 0 to
    // 126.
    edid.resize(128);
    // The product code is stored low byte first: 0x1234 gives byte 10 = 0x34 and byte 11 = 0x12.
    edid[10] = static_cast<uint8_t>(product);
    edid[11] = static_cast<uint8_t>(product >> 8);
    uint8_t sum = 0;
    for (int i = 0; i < 127; ++i)
        sum = static_cast<uint8_t>(sum + edid[i]);
    // Byte 127 makes all 128 bytes sum to 0 modulo 256. A sum of 0x37 gives 0xC9, and a sum of 0
    // gives 0x100, which the cast turns into 0.
    edid[127] = static_cast<uint8_t>(0x100 - sum);
    return edid;
}

class EnumerationTest : public test::MachineTest {
protected:
    // The description is the machine XML handed to MachineTest. The default machine has the Dell
    // and the AOC on one NVIDIA adapter, as the tests below expect.
    explicit EnumerationTest(std::string description = {}) : MachineTest(kFast, std::move(description))
    {
        // The system becomes the process-wide g_displaySystem before Initialize, so code that
        // reaches the display system through that global uses this one.
        system_ = new CVMKDisplaySystem;
        g_displaySystem = system_;
        system_->Initialize("SDK");
        // The sentinels are written once Initialize has set up the cache section; tests then call
        // expectTrailerIntact to see that enumeration wrote nothing over them.
        section().reserved963432 = kSentinel;
        section().reserved963448 = kSentinel;
    }
    // The system's life ends through Release, not delete.
    ~EnumerationTest() override { system_->Release(); }

    sDisplayCacheSection& section() { return *g_pCaching->Section(); }
    sDisplayCacheEntry& record(int index) { return section().records[index]; }
    // Returns a copy of the simulated machine's display state as it is at the time of the call.
    sim::DisplayState displays() { return machine().component<sim::Displays>().state(); }
    Bytes edidOf(size_t monitor) { return displays().monitors[monitor].edid; }
    sim::I2cBus& busOf(const char* monitorId) { return machine().component<sim::DdcCiMonitors>().bus(monitorId); }
    // The display the driver registered under `port`.
    VMKSDK::IDisplay* displayAt(std::uint32_t port, int type = kDriverAmd) { return system_->FindDisplay(port, type); }
    // Empty when the display has no Windows device name, which is how the tests detect a display
    // that got no record.
    static std::string deviceName(VMKSDK::IDisplay* display)
    {
        char name[100] = {};
        return display->GetDeviceName(name, sizeof name) ? name : "";
    }
    void expectTrailerIntact()
    {
        EXPECT_EQ(section().reserved963432, kSentinel);
        EXPECT_EQ(section().reserved963448, kSentinel);
    }

    CVMKDisplaySystem* system_ = nullptr;
    // Its interface code is the AMD one, so its displays are keyed as AMD's.
    I2cTestDriver driver_{kDriverAmd};
};

// The default machine's Dell and AOC sit on one adapter, so addMachineMonitors gives them ports
// 0x10001 and 0x20001, which are card 1 with monitor 1 and monitor 2.
TEST_F(EnumerationTest, EachMonitorIsMatchedByItsEdidAndFillsItsOwnRecord)
{
    driver_.addMachineMonitors();
    CEnumeration enumeration(system_);
    EXPECT_EQ(enumeration.run(&driver_), 2);

    VMKSDK::IDisplay* dell = displayAt(0x10001);
    VMKSDK::IDisplay* aoc = displayAt(0x20001);
    ASSERT_TRUE(dell && aoc);
    EXPECT_EQ(dell->GetDisplayIndex(), 0);
    EXPECT_EQ(deviceName(dell), "\\\\.\\DISPLAY1");
    EXPECT_EQ(aoc->GetDisplayIndex(), 1);
    EXPECT_EQ(deviceName(aoc), "\\\\.\\DISPLAY2");

    struct Expected {
        int port;
        const char* monitorDevice;
        const char* description;
    };
    const Expected expected[] = {{0x10001, "\\\\.\\DISPLAY1\\Monitor0", "Dell S2817Q(DP)"},
                                 {0x20001, "\\\\.\\DISPLAY2\\Monitor0", "AOC 2270W(HDMI)"}};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(record(i).displayPort, expected[i].port);
        EXPECT_STREQ(record(i).monitorDeviceName, expected[i].monitorDevice);
        EXPECT_EQ(record(i).enumerated, 1);
        EXPECT_STREQ(record(i).adapterDescription, "NVIDIA GeForce RTX 3060");
        // Each record's adapter device name is its monitor device name without the "\Monitor0"
        // suffix.
        EXPECT_STREQ(record(i).adapterDeviceName, expected[i].monitorDevice == std::string("\\\\.\\DISPLAY1\\Monitor0")
                                                      ? "\\\\.\\DISPLAY1"
                                                      : "\\\\.\\DISPLAY2");
    }
    EXPECT_STREQ(record(0).monitorDescription, "Dell S2817Q(DP)");
    // Checks that the AOC record got its own description rather than a copy of the first record's.
    EXPECT_NE(std::string(record(1).monitorDescription), "Dell S2817Q(DP)");
    EXPECT_EQ(section().displayCount, 2);
    EXPECT_EQ(section().adapterCount, 1);
    EXPECT_EQ(section().cacheValid, 1);
    expectTrailerIntact();
}

// Byte 19 of an EDID is its revision. The driver sends the Dell's 1.4 block, while the simulated
// registry keeps the same monitor as revision 3.
TEST_F(EnumerationTest, DriverEdidOfRevisionFourMatchesTheRegistryCopyKeptAsRevisionThree)
{
    const Bytes dell = edidOf(0);
    ASSERT_EQ(dell[19], 4);
    driver_.setCardCount(1);
    driver_.addDisplay(0x10001, dell, nullptr);
    CEnumeration enumeration(system_);
    enumeration.run(&driver_);

    ASSERT_FALSE(enumeration.WindowsMonitors().empty());
    EXPECT_EQ(enumeration.WindowsMonitors()[0].edid[19], 3);
    EXPECT_EQ(displayAt(0x10001)->GetDisplayIndex(), 0);
    EXPECT_EQ(record(0).displayPort, 0x10001);
    // The record keeps the registry copy, so byte 19 reads 3 while bytes 20 to 127 equal the
    // driver's; the match holds despite the differing revision byte.
    EXPECT_EQ(record(0).edid[19], 3);
    EXPECT_EQ(std::memcmp(record(0).edid + 20, dell.data() + 20, 108), 0);

    // The getter still gives the monitor's own EDID version.
    char version[16] = {};
    // size goes in as the capacity of the version buffer.
    int size = sizeof version;
    ASSERT_TRUE(displayAt(0x10001)->GetDisplayInfo(121, version, &size));
    EXPECT_STREQ(version, "1.4");
}

// The first run fills the cache and marks it valid. Later runs return the stored count with no
// GetCardInfo call, even for a driver with another vendor and interface code.
TEST_F(EnumerationTest, SecondRunOnAValidCacheAnswersTheStoredCountWithoutTheDriver)
{
    driver_.addMachineMonitors();
    CEnumeration enumeration(system_);
    ASSERT_EQ(enumeration.run(&driver_), 2);
    const int queries = driver_.cardQueries();

    I2cTestDriver other{kDriverNvidia};
    other.setApiCode(kApiNvidia);
    EXPECT_EQ(enumeration.run(&driver_), 2);
    EXPECT_EQ(enumeration.run(&other), 2);
    EXPECT_EQ(driver_.cardQueries(), queries);
    EXPECT_EQ(other.cardQueries(), 0);
}

TEST_F(EnumerationTest, MonitorsWindowsListsButTheDriverMissesAreCountedOnce)
{
    // The driver reaches the Dell only; the AOC still gets its record, and the Dell is not
    // counted a second time.
    driver_.setCardCount(1);
    driver_.addDisplay(0x10001, edidOf(0), nullptr);
    CEnumeration enumeration(system_);
    // There are two records for two Windows monitors: the Dell matched through the driver and the
    // AOC known only from Windows' list.
    EXPECT_EQ(enumeration.run(&driver_), 2);
    EXPECT_STREQ(record(1).monitorDeviceName, "\\\\.\\DISPLAY2\\Monitor0");
    EXPECT_EQ(record(1).enumerated, 1);
    EXPECT_EQ(section().displayCount, 2);
}

// NVIDIA's display sends the Dell EDID and AMD's sends the AOC one, both on port 0x10001; the two
// displays are told apart by driver type.
TEST_F(EnumerationTest, TwoVendorsKeepTheCacheInvalidUntilTheirDisplaysCoverEveryMonitor)
{
    I2cTestDriver nvidia{kDriverNvidia};
    nvidia.setApiCode(kApiNvidia);
    nvidia.setCardCount(1);
    nvidia.addDisplay(0x10001, edidOf(0), nullptr);
    driver_.setCardCount(1);
    driver_.addDisplay(0x10001, edidOf(1), nullptr);

    CEnumeration enumeration(system_);
    // The mask joins the vendor classes ClassifyAdapter gives AMD (2) and NVIDIA (4). With both
    // expected, the NVIDIA-only run covers one monitor of two and leaves the cache invalid.
    enumeration.SetVendorMask(0x2 | 0x4);
    EXPECT_EQ(enumeration.run(&nvidia), 1);
    EXPECT_EQ(section().cacheValid, 0);
    EXPECT_EQ(enumeration.run(&driver_), 2);
    EXPECT_EQ(section().cacheValid, 1);
    EXPECT_EQ(section().displayCount, 2);
    // Indexes follow run order, so NVIDIA's display, enumerated first, took index 0.
    EXPECT_EQ(displayAt(0x10001, kDriverNvidia)->GetDisplayIndex(), 0);
    EXPECT_EQ(displayAt(0x10001)->GetDisplayIndex(), 1);
}

TEST_F(EnumerationTest, AnOrphanIsProbedInItsOwnRecord)
{
    driver_.addMachineMonitors();
    // A monitor Windows does not list, answering DDC/CI like the Dell.
    auto orphan = driver_.addDisplay(0x30001, otherProduct(edidOf(0), 0x1234), &busOf("dell-s2817q"));
    // Checks that the orphan answers DDC/CI before enumeration, so the ddcUsable value below comes
    // from the enumeration's probe.
    ASSERT_NE(orphan->DetectDDC(), 0);

    CEnumeration enumeration(system_);
    EXPECT_EQ(enumeration.run(&driver_), 3);
    // Orphans start at record 5, after the records used by Windows-listed monitors. Only the
    // orphan is probed, so the Dell's record keeps ddcUsable 0.
    EXPECT_EQ(orphan->GetDisplayIndex(), 5);
    EXPECT_EQ(record(5).ddcUsable, 1);
    EXPECT_EQ(record(5).displayPort, 0x30001);
    EXPECT_STREQ(record(5).monitorDescription, "Hot Plugged Monitor");
    EXPECT_STREQ(record(5).monitorDeviceName, "No Windows Info Available");
    EXPECT_EQ(record(0).ddcUsable, 0);
    EXPECT_STREQ(record(0).monitorDescription, "Dell S2817Q(DP)");
    // OrphanNumber is the next free orphan record: 5 plus one orphan gives 6.
    EXPECT_EQ(enumeration.OrphanNumber(), 6);
}

TEST_F(EnumerationTest, OrphansTakeRecordsFiveToEightAndAFifthIsLeftOut)
{
    driver_.addMachineMonitors();
    driver_.setCardCount(2);
    // Ports 0x10002 and 0x20002 are card 2's first and second monitors, which is why the card
    // count is raised to 2.
    const std::uint32_t ports[] = {0x30001, 0x40001, 0x50001, 0x10002, 0x20002};
    std::vector<std::shared_ptr<I2cTestDisplay>> orphans;
    for (std::uint32_t i = 0; i < 5; ++i) {
        orphans.push_back(
            driver_.addDisplay(ports[i], otherProduct(edidOf(0), 0x2000 + i), &busOf("dell-s2817q")));
        ASSERT_NE(orphans.back()->DetectDDC(), 0);
    }
    CEnumeration enumeration(system_);
    // Six displays are counted: the two listed monitors plus four orphans in records 5 to 8.
    EXPECT_EQ(enumeration.run(&driver_), 6);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(orphans[i]->GetDisplayIndex(), 5 + i);
        EXPECT_EQ(record(5 + i).displayPort, static_cast<int>(ports[i]));
        EXPECT_EQ(record(5 + i).ddcUsable, 1);
    }
    // The fifth orphan gets no record and keeps display index 0.
    EXPECT_EQ(orphans[4]->GetDisplayIndex(), 0);
    // 5 plus four orphans gives 9, one past the last orphan record.
    EXPECT_EQ(enumeration.OrphanNumber(), 9);
    EXPECT_EQ(section().displayCount, 6);
    expectTrailerIntact();
}

// The header, the manufacturer "DEL" and EDID 1.4; the rest is left to the test.
Bytes baseEdid()
{
    Bytes edid(128, 0);
    const uint8_t head[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x10, 0xAC};
    std::copy(std::begin(head), std::end(head), edid.begin());
    edid[18] = 1;
    edid[19] = 4;
    return edid;
}

// Gives two lowercase hex digits per byte; the 3-byte buffer holds the two digits and the
// terminator snprintf writes.
std::string hexOf(const Bytes& bytes)
{
    std::string text;
    char byte[3];
    for (uint8_t b : bytes) {
        std::snprintf(byte, sizeof byte, "%02x", b);
        text += byte;
    }
    return text;
}

// Nine display sources, one adapter each; the first shows a clone too, so Windows lists ten
// monitors. Every monitor speaks DDC/CI.
std::string nineAdapters(const Bytes& base)
{
    std::string xml = R"(<machine name="nine"><displays>)";
    const auto hex = hexOf;
    for (int a = 0; a < 9; ++a) {
        xml += "<adapter name=\"GPU " + std::to_string(a + 1) + "\" sources=\"1\">";
        // Each source gets product 0x3000 + a and the clone gets 0x3100, so all ten EDIDs differ
        // and each monitor can match only its own.
        xml += "<monitor id=\"m" + std::to_string(a) + "\"><edid>" + hex(otherProduct(base, 0x3000 + a)) +
               "</edid><modes>1024x768@60</modes></monitor>";
        if (a == 0)
            xml += "<monitor id=\"clone\" clone-of=\"m0\"><edid>" + hex(otherProduct(base, 0x3100)) +
                   "</edid><modes>1024x768@60</modes></monitor>";
        xml += "</adapter>";
    }
    return xml + "</displays></machine>";
}

class NineAdapterEnumerationTest : public EnumerationTest {
protected:
    NineAdapterEnumerationTest() : EnumerationTest(nineAdapters(base_)) {}
    // base_ is static, so it already exists when the EnumerationTest constructor runs. A
    // non-static member would not yet be built when its value is passed to the base class.
    static inline const Bytes base_ = baseEdid();
};

TEST_F(NineAdapterEnumerationTest, TheNinthAdapterAndTheTenthMonitorStayWithinTheCache)
{
    driver_.addMachineMonitors();
    CEnumeration enumeration(system_);
    // Windows' monitor list stays empty until run gathers it.
    ASSERT_EQ(enumeration.WindowsMonitors().size(), 0u);
    const int count = enumeration.run(&driver_);
    ASSERT_EQ(enumeration.WindowsMonitors().size(), 10u);

    // Ten displays are found but only nine are counted, because the records end with the ninth
    // monitor.
    EXPECT_EQ(count, 9);
    // The clone on the first source takes record 1, so each later adapter's monitor lands one
    // record further on, and DISPLAY8 is in record 8.
    EXPECT_STREQ(record(1).monitorDeviceName, "\\\\.\\DISPLAY1\\Monitor1");
    EXPECT_STREQ(record(8).monitorDeviceName, "\\\\.\\DISPLAY8\\Monitor0");
    EXPECT_STREQ(record(8).adapterDeviceName, "\\\\.\\DISPLAY8");
    // The tenth monitor Windows lists (the clone on the first source comes second) has no record.
    VMKSDK::IDisplay* tenth = displayAt(0x10009);
    ASSERT_NE(tenth, nullptr);
    EXPECT_TRUE(deviceName(tenth).empty());
    EXPECT_EQ(section().adapterCount, 9);
    EXPECT_EQ(section().displayCount, 9);
    expectTrailerIntact();
    // The view is mapped in whole pages: a tenth record's fields would land right after the
    // section (the ninth adapter's device name 290 bytes in).
    const auto* after = reinterpret_cast<const unsigned char*>(&section()) + sizeof(sDisplayCacheSection);
    EXPECT_TRUE(std::all_of(after, after + 400, [](unsigned char b) { return b == 0; }));
}

// A monitor whose EDID Windows never stored: its registry copy reads as zeros.
class EdidlessMonitorTest : public EnumerationTest {
protected:
    EdidlessMonitorTest()
        : EnumerationTest(R"(<machine name="edidless"><displays><adapter name="GPU" sources="1">)"
                          R"(<monitor id="m" registry-edid="false"><edid>)" +
                          hexOf(otherProduct(baseEdid(), 0x5000)) +
                          "</edid><modes>1024x768@60</modes></monitor></adapter></displays></machine>")
    {
    }
};

TEST_F(EdidlessMonitorTest, AnAllZeroEdidNeverMatches)
{
    driver_.setCardCount(1);
    auto blank = driver_.addDisplay(0x10001, Bytes(128, 0), nullptr);
    CEnumeration enumeration(system_);
    // GetDisplayMonitorInfo only gathers Windows' monitors, here a single one whose registry EDID
    // reads as zeros.
    enumeration.GetDisplayMonitorInfo(&driver_);
    ASSERT_EQ(enumeration.WindowsMonitors().size(), 1u);
    ASSERT_EQ(enumeration.WindowsMonitors()[0].edid[0], 0);

    // The driver's display also sends 128 zero bytes, yet enumerateMethod2 counts no match. The
    // display therefore gets no device name, and record 0 stays untouched.
    EXPECT_EQ(enumeration.enumerateMethod2(&driver_), 0);
    EXPECT_TRUE(deviceName(blank.get()).empty());
    EXPECT_EQ(record(0).enumerated, 0);
    EXPECT_EQ(record(0).displayPort, 0);
}

class DisplayTopologyTest : public test::MachineTest {};

TEST_F(DisplayTopologyTest, FindsTheMonitorDeviceOfAnEdid)
{
    const sim::DisplayState state = machine().component<sim::Displays>().state();
    DisplayTopology topology;
    std::string name;
    // FindAdapter writes the monitor device name of the Windows monitor that has the same EDID.
    ASSERT_TRUE(topology.FindAdapter(state.monitors[0].edid.data(), name));
    EXPECT_EQ(name, "\\\\.\\DISPLAY1\\Monitor0");
    ASSERT_TRUE(topology.FindAdapter(state.monitors[1].edid.data(), name));
    EXPECT_EQ(name, "\\\\.\\DISPLAY2\\Monitor0");
    // An EDID with a changed product code, or an all-zero block, finds nothing.
    EXPECT_FALSE(topology.FindAdapter(otherProduct(state.monitors[0].edid, 0x4444).data(), name));
    EXPECT_FALSE(topology.FindAdapter(Bytes(128, 0).data(), name));
    EXPECT_EQ(topology.Monitors().size(), 2u);
    // The default machine's adapter is an NVIDIA one, which is class 4.
    EXPECT_EQ(topology.VendorClass(), kDriverNvidia);
}

TEST_F(DisplayTopologyTest, ClassifiesAnAdapterByItsVendorWords)
{
    // "Presentation" and "Corporation" hold "ati" inside a word, so the expected false shows that
    // vendor names count only as whole words.
    const struct {
        const char* description;
        bool known;
        int vendorClass;
    } cases[] = {
        {"NVIDIA GeForce RTX 3060", true, 4},   {"Quadro P2000", true, 4},
        {"AMD Radeon(TM) Graphics", true, 2},   {"ATI Radeon HD 5450", true, 2},
        {"Intel(R) UHD Graphics 620", true, 1}, {"Microsoft Basic Display Adapter", false, -1},
        {"Presentation Corporation Display", false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.description);
        DisplayTopology topology;
        // An unknown adapter is classified first, so `before` is the class that an unmatched
        // description must leave as it is.
        topology.ClassifyAdapter("Microsoft Basic Display Adapter");
        const int before = topology.VendorClass();
        EXPECT_EQ(topology.ClassifyAdapter(c.description), c.known);
        EXPECT_EQ(topology.VendorClass(), c.known ? c.vendorClass : before);
    }
}

} // namespace
