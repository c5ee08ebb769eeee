// The Intel CUI DDC/CI driver over the machine's CUI server: the factory's "intel_ddcci", raw
// I2C and the fall-back to the MCCS translation, the generated capabilities string, and the MCCS
// handle cache shared with a second real process.
#include "IntelTestMachine.h"

#include "support/SecondProcess.h"
#include "support/TestEdids.h"

#include <DriverFactory.h>
#include <vendors/IntelDDCDriver.h>

#include <sim/ddcci/DdcCiMonitors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Ports of the monitors as this fixture's machine numbers them; kBenqPort here is not the control
// machine's value of the same name.
constexpr std::uint32_t kDellPort = 0x10001;
constexpr std::uint32_t kBenqPort = 0x10002;
// SharedCache creates or opens the handle-sharing section under this name, so the test and the
// drivers see the same memory.
constexpr const char* kHandleCache = "Global\\VMK_IntelAPI_MccsHandle_Cache";

class IntelDdcTest : public test::IntelTestMachine {
protected:
    explicit IntelDdcTest(const test::IntelMachineOptions& options = {}) : IntelTestMachine(options) {}

    // Reads the simulated monitor directly, so checks on it do not go through the driver under
    // test.
    sim::I2cBus& bus(const char* monitor) { return machine().component<sim::DdcCiMonitors>().bus(monitor); }
    std::uint16_t current(const char* monitor, std::uint8_t code)
    {
        // Dereferences the responder and the feature unchecked, so the monitor name and VCP code
        // must exist in the machine.
        return machine().component<sim::DdcCiMonitors>().responder(monitor)->feature(code)->current;
    }
    // The Set VCP frames the monitor received, without their checksum.
    std::vector<Bytes> setVcpWrites(const char* monitor)
    {
        std::vector<Bytes> writes;
        // Keeps acknowledged 7-byte writes whose third byte is the Set VCP opcode 0x03, e.g. 51 84
        // 03 10 00 32 plus checksum, and drops the checksum byte.
        for (const sim::I2cTransaction& t : bus(monitor).log())
            if (t.direction == sim::I2cTransaction::Direction::Write && t.acknowledged && t.bytes.size() == 7 &&
                t.bytes[2] == 0x03)
                writes.emplace_back(t.bytes.begin(), t.bytes.end() - 1);
        return writes;
    }
};

class IntelMccsOnlyTest : public IntelDdcTest {
protected:
    // With raw I2C turned off in the machine, the driver's probe has to use the MCCS path.
    IntelMccsOnlyTest() : IntelDdcTest({.rawI2c = false}) {}
};

TEST_F(IntelDdcTest, TheFactorysDdcDriverFindsTheMonitorsWithTheirWholeEdids)
{
    CDriver* driver = DriverFactory::Get("intel_ddcci");
    ASSERT_NE(dynamic_cast<CIntelDDCDriver*>(driver), nullptr);
    ASSERT_TRUE(driver->LoadLib());
    // Three monitors are expected: the two named ports and the one on 0x20001.
    ASSERT_EQ(displays().size(), 3u);
    const std::pair<std::uint32_t, const char*> monitors[] = {
        {kDellPort, "006_Dell_DELA0A4"}, {0x20001, "007_Samsung_SAM0C18"}, {kBenqPort, "025_BenQ_BNQ7F05"}};
    for (const auto& [port, edidName] : monitors) {
        SCOPED_TRACE(edidName);
        const std::vector<unsigned char> real = test::edidBytes(edidName);
        unsigned char edid[256] = {};
        int size = sizeof edid;
        ASSERT_TRUE(intelDisplay(port)->GetEdid(edid, &size));
        ASSERT_EQ(size, 256) << "the base block and its first extension";
        EXPECT_TRUE(std::equal(edid, edid + size, real.begin()));
    }
    sDriverInfo info{};
    driver->GetDriverInfo(&info);
    EXPECT_STREQ(info.apiName, "INTEL DDC API");
    EXPECT_NE(DriverFactory::Get("intel_noddcci"), nullptr);
    // The comma expression fills info first, then yields its apiName for the comparison.
    EXPECT_STREQ((DriverFactory::Get("intel")->GetDriverInfo(&info), info.apiName), "INTEL API");
}

TEST_F(IntelDdcTest, RawI2cCarriesTheFramesAndTheMonitorsRepliesWithTheirChecksum)
{
    CIntelDDCDriver driver;
    ASSERT_TRUE(driver.LoadLib());
    CIntelDisplay* dell = intelDisplay(kDellPort);
    ASSERT_EQ(driver.DetectDDC(dell), 1);
    EXPECT_EQ(driver.HasCapStringApi(), 0) << "the raw probe answered";
    EXPECT_TRUE(driver.DeliversReplyChecksum());

    // Set VCP for code 0x10 with value 0x0032, so the monitor should hold 50 afterwards.
    const unsigned char setBrightness[] = {0x51, 0x84, 0x03, 0x10, 0x00, 0x32};
    ASSERT_TRUE(driver.SendCommand(dell, setBrightness, sizeof setBrightness));
    EXPECT_EQ(current("dell", 0x10), 0x32);
    Sleep(100); // the monitor's rest after a Set VCP
    int type = -1, maximum = -1, value = -1;
    // Contrast (0x12) comes back through the display base, which relies on the reply checksum the
    // raw path delivers.
    ASSERT_TRUE(dell->GetVCP(0x12, &type, &maximum, &value));
    EXPECT_EQ(maximum, 100);
    EXPECT_EQ(value, 50);
}

TEST_F(IntelDdcTest, AMessageWithItsAddressAndChecksumGoesAsItIs)
{
    CIntelDDCDriver driver;
    ASSERT_TRUE(driver.LoadLib());
    CIntelDisplay* dell = intelDisplay(kDellPort);
    // The log is cleared so the single transaction checked below is the one this send makes.
    bus("dell").clearLog();
    const Bytes framed = {0x6E, 0x51, 0x82, 0x01, 0x10, 0x6E ^ 0x51 ^ 0x82 ^ 0x01 ^ 0x10};
    ASSERT_TRUE(dell->SendCommandNoCrc(framed.data(), static_cast<int>(framed.size())));
    ASSERT_EQ(bus("dell").log().size(), 1u);
    // 0x37 is the 8-bit destination 0x6E shifted right by one; the address byte itself does not
    // appear in the logged bytes.
    EXPECT_EQ(bus("dell").log()[0].address, 0x37);
    EXPECT_EQ(bus("dell").log()[0].bytes, Bytes(framed.begin() + 1, framed.end())) << "no second checksum";
    Sleep(50);
    unsigned char reply[12] = {0x6F};
    ASSERT_TRUE(driver.GetData(dell, reply, sizeof reply));
    // A VCP reply for code 0x10: maximum 0x0064 = 100 and current 0x004B = 75.
    EXPECT_EQ(Bytes(reply, reply + 10), (Bytes{0x6E, 0x88, 0x02, 0x00, 0x10, 0x00, 0x00, 100, 0x00, 75}));
}

TEST_F(IntelMccsOnlyTest, WithoutRawI2cTheProbeFallsBackToMccsAndRequestsAreTranslated)
{
    CIntelDDCDriver driver;
    ASSERT_TRUE(driver.LoadLib());
    CIntelDisplay* dell = intelDisplay(kDellPort);
    ASSERT_EQ(driver.DetectDDC(dell), 1);
    EXPECT_EQ(driver.HasCapStringApi(), 1);
    EXPECT_FALSE(driver.DeliversReplyChecksum()) << "the display base must not look for a checksum byte";

    const unsigned char setBrightness[] = {0x51, 0x84, 0x03, 0x10, 0x00, 0x32};
    ASSERT_TRUE(driver.SendCommand(dell, setBrightness, sizeof setBrightness));
    EXPECT_EQ(current("dell", 0x10), 0x32);
    // The translated request reaches the monitor as the same Set VCP frame that went in.
    EXPECT_EQ(setVcpWrites("dell"), (std::vector<Bytes>{{0x51, 0x84, 0x03, 0x10, 0x00, 0x32}}));

    // The built reply: 6E 88 02 00 code type max max current current, and nothing after it.
    const unsigned char getContrast[] = {0x51, 0x82, 0x01, 0x12};
    ASSERT_TRUE(driver.SendCommand(dell, getContrast, sizeof getContrast));
    unsigned char reply[12] = {0x6F, 0, 0, 0x12, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    ASSERT_TRUE(driver.GetData(dell, reply, sizeof reply));
    // The fillers in bytes 4 to 11 are all overwritten: ten bytes of built reply, maximum 100 and
    // current 50 for code 0x12, then zeros.
    EXPECT_EQ(Bytes(reply, reply + 12), (Bytes{0x6E, 0x88, 0x02, 0x00, 0x12, 0x00, 0x00, 100, 0x00, 50, 0, 0}));

    // The display base reads values through the translation.
    int type = -1, maximum = -1, value = -1;
    ASSERT_TRUE(dell->GetVCP(0x10, &type, &maximum, &value));
    EXPECT_EQ(type, 0);
    EXPECT_EQ(maximum, 100);
    EXPECT_EQ(value, 0x32);

    // Requests MCCS cannot carry fail instead of becoming a Set VCP.
    const unsigned char capabilities[] = {0x51, 0x83, 0xF3, 0x00, 0x00};
    const unsigned char saveSettings[] = {0x51, 0x81, 0x0C, 0x00};
    EXPECT_FALSE(driver.SendCommand(dell, capabilities, sizeof capabilities));
    EXPECT_FALSE(driver.SendCommand(dell, saveSettings, sizeof saveSettings));
    EXPECT_FALSE(driver.SendCommand(dell, saveSettings, 3)) << "the same request without a code byte";
    // Only the brightness write from above reached the bus; the refused requests sent nothing.
    EXPECT_EQ(setVcpWrites("dell").size(), 1u);
}

TEST_F(IntelMccsOnlyTest, TheCapabilitiesStringComesFromTheMccsLists)
{
    CIntelDDCDriver driver;
    ASSERT_TRUE(driver.LoadLib());
    CIntelDisplay* benq = intelDisplay(kBenqPort);
    ASSERT_EQ(driver.DetectDDC(benq), 1);
    int size = 0;
    ASSERT_EQ(driver.GetCapStringSize(benq, &size), 1);
    // Filled with 'x' so the comparison below also proves the string is terminated.
    std::vector<char> text(1025, 'x');
    ASSERT_EQ(driver.GetCapString(benq, text.data()), 1);
    EXPECT_STREQ(text.data(), "VCP(10() 12() DF() ) mccs_ver(2.2)");
    // The reported size is the text length, without the terminating zero.
    EXPECT_EQ(size, static_cast<int>(std::strlen("VCP(10() 12() DF() ) mccs_ver(2.2)")));
}

// The shared section, as the process that shares handles with the drivers creates it: 40 bytes
// and 4 more that must stay untouched.
struct SharedCache {
    SharedCache()
    {
        // A pagefile-backed named section: if the name already exists this opens it, otherwise it
        // creates it with 44 bytes.
        mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 44, kHandleCache);
        view = static_cast<std::uint32_t*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 44));
    }
    ~SharedCache()
    {
        UnmapViewOfFile(view);
        CloseHandle(mapping);
    }
    // Word 0 holds the count of drivers in the section; slot i is word 1 + i, so slots 0 to 8 fill
    // the 40 bytes and word 10 is the 4 bytes that must stay zero.
    std::uint32_t slot(int i) const { return view[1 + i]; }
    HANDLE mapping = nullptr;
    std::uint32_t* view = nullptr;
};

TEST_F(IntelDdcTest, MccsHandlesAreSharedWithASecondProcessWhichClosesOnlyItsOwn)
{
    const std::string role = test::SecondProcess::role();
    // The same test binary runs again with role "peer" from SecondProcess::run below; that run
    // takes this branch and returns early.
    if (role == "peer") {
        // The second process: the first one's machine, its own driver.
        sim::Machine::Options options;
        options.descriptionText = test::intelMachineDescription({});
        // The peer joins the first process's machine through the root it finds in the environment
        // instead of starting its own.
        options.root = std::getenv("MONOVUE_MACHINE_ROOT");
        options.clockSpeed = kFast;
        sim::Machine& joined = sim::Machine::start(options);
        // A display system of the joined machine in place of the fixture's.
        system_->Release();
        system_ = new CVMKDisplaySystem;
        g_displaySystem = system_;
        system_->Initialize("SDK");
        {
            CIntelDDCDriver driver;
            ASSERT_TRUE(driver.LoadLib());
            int type = 0, value = 0, maximum = 0;
            ASSERT_TRUE(driver.GetRange(intelDisplay(kDellPort), 0x10, &type, &value, &maximum));
            // Reports the value read and how many MCCS handles the joined server opened; "opened
            // 0" means the handle came from the shared slot.
            test::SecondProcess::report("value " + std::to_string(value) + " opened " +
                                        std::to_string(joined.component<sim::IntelCui>().mccsOpens()));
        }
        return;
    }
    // The section exists before the driver is built, so the driver finds it and counts itself in
    // at construction, before LoadLib.
    SharedCache cache;
    ASSERT_NE(cache.view, nullptr);
    auto driver = std::make_unique<CIntelDDCDriver>();
    EXPECT_EQ(cache.view[0], 1u) << "the driver counted itself in";
    ASSERT_TRUE(driver->LoadLib());
    int type = 0, value = 0, maximum = 0;
    ASSERT_TRUE(driver->GetRange(intelDisplay(kDellPort), 0x10, &type, &value, &maximum));
    // The display on kDellPort keeps its handle in slot 1.
    const std::uint32_t handle = cache.slot(1);
    ASSERT_NE(handle, 0u) << "the Dell's handle stays open in slot 1";
    EXPECT_TRUE(cui().mccsHandleOpen(handle));

    const test::SecondProcess::Outcome peer = test::SecondProcess::run("peer");
    EXPECT_EQ(peer.exitCode, 0);
    EXPECT_EQ(peer.report, "value 75 opened 0\n") << "the peer used the cached handle";
    // After the peer exits, the handle it borrowed is still open, its slot unchanged and the count
    // back at one.
    EXPECT_TRUE(cui().mccsHandleOpen(handle)) << "the peer's driver closed a handle it did not open";
    EXPECT_EQ(cache.slot(1), handle);
    EXPECT_EQ(cache.view[0], 1u);

    // Destroying the last driver closes the handle, clears its slot and brings the count to zero.
    driver.reset();
    EXPECT_FALSE(cui().mccsHandleOpen(handle));
    EXPECT_EQ(cache.slot(1), 0u);
    EXPECT_EQ(cache.view[0], 0u);
}

// Whoever made the section writes its slots: a handle read from it is used once the library
// takes it, and one it does not is dropped for a handle the library opens.
TEST_F(IntelDdcTest, AHandleFromTheSharedSectionIsUsedOnlyOnceTheLibraryTakesIt)
{
    SharedCache cache;
    ASSERT_NE(cache.view, nullptr);
    CIntelDDCDriver driver;
    ASSERT_TRUE(driver.LoadLib());
    // Slot 1 is seeded with a handle the library never issued, so the read must open a handle of
    // its own and replace the slot.
    cache.view[1 + 1] = 0x7777; // the Dell's slot, with a value the library never gave
    int type = 0, value = 0, maximum = 0;
    ASSERT_TRUE(driver.GetRange(intelDisplay(kDellPort), 0x10, &type, &value, &maximum));
    EXPECT_EQ(value, 75);
    EXPECT_EQ(cui().mccsOpens(), 1u);
    const std::uint32_t opened = cache.slot(1);
    EXPECT_NE(opened, 0x7777u);
    EXPECT_TRUE(cui().mccsHandleOpen(opened));

    // A code the monitor lacks fails with the library's own handle, which stays; the handle
    // opened to tell the two apart is closed again.
    EXPECT_FALSE(driver.GetRange(intelDisplay(kDellPort), 0xE9, &type, &value, &maximum));
    EXPECT_EQ(cache.slot(1), opened);
    // The failing read opened a second handle to check the cached one; opened + 1 is the handle
    // the test expects that check to have used.
    EXPECT_EQ(cui().mccsOpens(), 2u);
    EXPECT_TRUE(cui().mccsHandleOpen(opened));
    EXPECT_FALSE(cui().mccsHandleOpen(opened + 1));

    ASSERT_TRUE(driver.GetRange(intelDisplay(kDellPort), 0x12, &type, &value, &maximum));
    EXPECT_EQ(value, 50);
    EXPECT_EQ(cui().mccsOpens(), 2u) << "the library's handle served the next read";
}

TEST_F(IntelDdcTest, WithoutTheSharedSectionEveryReadOpensAndClosesItsHandle)
{
    CIntelDDCDriver driver;
    ASSERT_TRUE(driver.LoadLib());
    int type = 0, value = 0, maximum = 0;
    // With no section present nothing can cache handles, so each read adds exactly one open: one
    // after the first read, two after the second.
    for (int read = 1; read <= 2; ++read) {
        ASSERT_TRUE(driver.GetRange(intelDisplay(kDellPort), 0x10, &type, &value, &maximum));
        EXPECT_EQ(cui().mccsOpens(), static_cast<std::uint32_t>(read));
    }
    // Neither handle from the two reads is still open afterwards.
    EXPECT_FALSE(cui().mccsHandleOpen(0x100));
    EXPECT_FALSE(cui().mccsHandleOpen(0x101));
}

// Nine Intel monitors, each on a source of its own.
std::string nineMonitors()
{
    // Nine monitors on one adapter with nine sources, each with the same EDID and brightness 10 ×
    // i, so monitor 4 reads 40.
    std::string xml = R"(<machine name="intel-nine"><displays><adapter name="Intel(R) Iris Xe" vendor-id="8086")"
                      R"( device-id="9a49" sources="9">)";
    for (int i = 1; i <= 9; ++i)
        xml += R"(<monitor id="m)" + std::to_string(i) + R"(" output="displayport"><edid>)" +
               test::edidHex("006_Dell_DELA0A4") +
               R"(</edid><modes>1920x1080@60</modes><ddcci vcp-version="2.2"><vcp code="10" max="100" current=")" +
               std::to_string(10 * i) + R"("/></ddcci></monitor>)";
    // The intel-cui element puts the CUI server the drivers talk to on this machine.
    return xml + "</adapter></displays><intel-cui/></machine>";
}

class IntelNineDisplaysTest : public test::MachineTest {
protected:
    // Builds its machine from the nine-monitor description and sets up the display system the same
    // way as the other fixtures.
    IntelNineDisplaysTest() : MachineTest(kFast, nineMonitors())
    {
        system_ = new CVMKDisplaySystem;
        g_displaySystem = system_;
        system_->Initialize("SDK");
    }
    ~IntelNineDisplaysTest() override { system_->Release(); }
    CVMKDisplaySystem* system_ = nullptr;
};

TEST_F(IntelNineDisplaysTest, TheNinthDisplayKeepsItsHandleInTheUnusedFirstSlot)
{
    SharedCache cache;
    CIntelDDCDriver driver;
    ASSERT_TRUE(driver.LoadLib());
    std::vector<VMKSDK::IDisplay*> all;
    for (VMKSDK::IDisplay* display = system_->GetFirstDisplay(); display; display = system_->GetNextDisplay())
        all.push_back(display);
    ASSERT_EQ(all.size(), 9u);
    for (VMKSDK::IDisplay* display : all) {
        // The test expects displayNumber to match the index i in nineMonitors, so display 7 must
        // read 70.
        const int number = dynamic_cast<CIntelDisplay*>(display)->VendorBlock().displayNumber;
        int type = 0, value = 0, maximum = 0;
        ASSERT_TRUE(driver.GetRange(display, 0x10, &type, &value, &maximum));
        EXPECT_EQ(value, 10 * number);
    }
    // After nine displays every slot from 0 to 8 holds a handle.
    for (int slot = 0; slot < 9; ++slot)
        EXPECT_NE(cache.slot(slot), 0u) << slot;
    EXPECT_EQ(cache.view[10], 0u) << "nothing is written past the 40 bytes";
    // Each display found its own handle again.
    for (VMKSDK::IDisplay* display : all) {
        const int number = dynamic_cast<CIntelDisplay*>(display)->VendorBlock().displayNumber;
        int type = 0, value = 0, maximum = 0;
        // The second pass reads through the slots filled in the first pass, and each value must
        // still belong to its own display.
        ASSERT_TRUE(driver.GetRange(display, 0x10, &type, &value, &maximum));
        EXPECT_EQ(value, 10 * number);
    }
}

} // namespace
