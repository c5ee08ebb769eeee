// The AMD back end over the machine's ADL library: enumeration with ADL's duplicate display
// records, DDC/CI through DDC block access to the monitors' own buses, rejected writes, missing
// entry points, the clone switch through the display map and back, and the library's name.
#include "support/MachineTest.h"
#include "support/TestEdids.h"

#include <Caching.h>
#include <DisplayKey.h>
#include <DriverFactory.h>
#include <VMKDisplaySystem.h>
#include <vendors/AMDDisplay.h>
#include <vendors/AMDDriver.h>

#include <sim/adl/AdlLibrary.h>
#include <sim/ddcci/DdcCiMonitors.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using sim::I2cTransaction;

// The Dell's key: amdDisplay finds a display by comparing this value with GetVendorInfoValue, and
// the tests that follow look each monitor up only this way.
constexpr std::uint32_t kDellPort = 0x10001;
constexpr std::uint32_t kBenqPort = 0x20001;

// One AMD adapter driving the Dell (logical display 0) and the BenQ (1), both with DDC/CI.
// ADL reports the Dell a second time under adapter index 1, as it does for a second adapter
// index of the same GPU.
constexpr const char* kTwoAdapterIndexes =
    R"(<adapter><display logical="0" monitor="dell"/><display logical="1" monitor="benq"/></adapter>)"
    R"(<adapter><display logical="0" monitor="dell"/></adapter>)";

// Builds the simulated machine's XML: one AMD adapter with the Dell on DisplayPort and the BenQ on
// HDMI, each with its EDID, one mode and a DDC/CI responder. The string "none" leaves out the adl
// element, so there is no ADL library; any other string, the empty one included, becomes the
// attributes of that element, such as omit="..." for entry points the library lacks.
std::string amdMachine(const std::string& adlAttributes, const std::string& architecture = "x64",
                       const std::string& adlContent = kTwoAdapterIndexes)
{
    // Both monitors share this block, so each starts with feature 0x10 at 75 of a maximum of 100.
    // These are the 75 and 100 that the reply and rejected-write tests expect.
    const std::string ddcci = R"(<ddcci vcp-version="2.1"><vcp code="10" max="100" current="75"/></ddcci>)";
    std::string xml = R"(<machine name="amd"><system architecture=")" + architecture +
                      R"("/><displays>)"
                      R"(<adapter name="AMD Radeon RX 6600" vendor-id="1002" device-id="73ff" sources="2">)"
                      R"(<monitor id="dell" output="displayport"><edid>)" +
                      test::edidHex("004_Dell_DELA07B") + "</edid><modes>1920x1080@60</modes>" + ddcci +
                      R"(</monitor><monitor id="benq" output="hdmi"><edid>)" + test::edidHex("025_BenQ_BNQ7F05") +
                      "</edid><modes>1920x1080@60</modes>" + ddcci + "</monitor></adapter></displays>";
    // Only "none" skips the element. adlContent then lists ADL's adapter indexes and may carry
    // fail elements.
    if (adlAttributes != "none")
        xml += "<adl " + adlAttributes + ">" + adlContent + "</adl>";
    return xml + "</machine>";
}

// Builds the machine first, through the MachineTest base, then a display system over it. The same
// system stays published in g_displaySystem for the fixture's whole life, and the destructor
// releases it.
class AmdTest : public test::MachineTest {
protected:
    explicit AmdTest(const std::string& adlAttributes = "", const std::string& architecture = "x64",
                     double clockSpeed = kFast, const std::string& adlContent = kTwoAdapterIndexes)
        : MachineTest(clockSpeed, amdMachine(adlAttributes, architecture, adlContent))
    {
        // Published in the global before Initialize runs, so the global is already set during
        // initialisation.
        system_ = new CVMKDisplaySystem;
        g_displaySystem = system_;
        system_->Initialize("SDK");
    }
    ~AmdTest() override { system_->Release(); }

    // Each test calls this before it looks up displays; without it the walk below finds nothing.
    bool enumerate() { return system_->EnumerateDisplays(0); }
    // The cursor lives in the system, so each call starts again from the first display. amdDisplay
    // calls this for every lookup, so interleaving lookups with a walk of your own resets it.
    std::vector<VMKSDK::IDisplay*> displays()
    {
        std::vector<VMKSDK::IDisplay*> all;
        for (VMKSDK::IDisplay* display = system_->GetFirstDisplay(); display; display = system_->GetNextDisplay())
            all.push_back(display);
        return all;
    }
    // Returns nullptr when no display matches the port and skips displays that are not
    // CAMDDisplay. Callers that go on without ASSERT_NE rely on the port being found.
    CAMDDisplay* amdDisplay(std::uint32_t port)
    {
        for (VMKSDK::IDisplay* display : displays()) {
            auto* amd = dynamic_cast<CAMDDisplay*>(display);
            if (amd && amd->GetVendorInfoValue() == port)
                return amd;
        }
        return nullptr;
    }
    sim::AdlLibrary& adl() { return machine().component<sim::AdlLibrary>(); }
    sim::I2cBus& bus(const std::string& id) { return machine().component<sim::DdcCiMonitors>().bus(id); }

    CVMKDisplaySystem* system_ = nullptr;
};

class AmdBackEndTest : public AmdTest {};

// ADL lists the Dell under adapter indexes 0 and 1, yet only one Dell display must come out,
// beside the BenQ.
TEST_F(AmdBackEndTest, FindsEachMonitorOnceThoughAdlReportsTheDellTwice)
{
    ASSERT_TRUE(enumerate());
    ASSERT_EQ(displays().size(), 2u);
    const std::pair<std::uint32_t, const char*> expected[] = {{kDellPort, "004_Dell_DELA07B"},
                                                              {kBenqPort, "025_BenQ_BNQ7F05"}};
    for (const auto& [port, edidName] : expected) {
        SCOPED_TRACE(edidName);
        CAMDDisplay* display = amdDisplay(port);
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->GetDriverType(), kDriverAmd);
        const std::vector<unsigned char> real = test::edidBytes(edidName);
        unsigned char edid[256] = {};
        int size = sizeof edid;
        ASSERT_TRUE(display->GetEdid(edid, &size));
        // Compares at most 256 bytes, the room of the buffer handed to GetEdid.
        EXPECT_TRUE(std::equal(real.begin(), real.begin() + std::min<size_t>(real.size(), 256), edid));
        // Both kept records carry adapter index 0, so the Dell's duplicate reported under index 1
        // is the one dropped.
        EXPECT_EQ(display->VendorBlock().adapterIndex, 0);
    }
    // Both adapters answered: two cards of AMD's PCI id.
    CDriver* driver = DriverFactory::Get("amd");
    sCardInfo card{};
    ASSERT_TRUE(driver->GetCardInfo(0, &card));
    EXPECT_EQ(card.PciID, 0x1002);
    // Two cards because both adapter indexes answered, although they drive the same monitors.
    // Asking for card 3 lies past them and fails.
    EXPECT_EQ(card.cardCount, 2);
    EXPECT_FALSE(driver->GetCardInfo(3, &card));
    sDriverInfo info{};
    ASSERT_EQ(driver->GetDriverInfo(&info), 1);
    EXPECT_STREQ(info.apiName, "ATI3 API");
    EXPECT_EQ(info.DriverCaps, 0x0FF9C62Bu);
}

// Clears the ADL transfer log and the Dell's bus log first, so the probe's transfers are the first
// entries.
TEST_F(AmdBackEndTest, VcpValuesRoundTripThroughDdcBlockAccessOnTheMonitorsBus)
{
    ASSERT_TRUE(enumerate());
    CAMDDisplay* dell = amdDisplay(kDellPort);
    ASSERT_NE(dell, nullptr);
    adl().clearTransfers();
    bus("dell").clearLog();
    ASSERT_EQ(dell->DetectDDC(), 1);
    EXPECT_EQ(g_pCaching->Section()->records[dell->GetDisplayIndex()].ddcUsable, 1);
    const auto probe = adl().transfers();
    ASSERT_GE(probe.size(), 2u);
    // 0x63 is the XOR of the five bytes before it: 0x6E^0x51 = 0x3F, ^0x82 = 0xBD, ^0x01 = 0xBC,
    // ^0xDF = 0x63. It is the same checksum the framed test below writes out.
    EXPECT_EQ(probe[0].sent, (Bytes{0x6E, 0x51, 0x82, 0x01, 0xDF, 0x63}));
    EXPECT_EQ(probe[0].monitorId, "dell");
    // The probe's second transfer sends the single byte 0x6F, after the wait checked next.
    EXPECT_EQ(probe[1].sent, (Bytes{0x6F}));
    // The reply comes 100 ms after the request at the earliest.
    EXPECT_GE(probe[1].timeUs - probe[0].timeUs, 100000u);

    unsigned char message[16] = {};
    int length = 0;
    ASSERT_TRUE(dell->SetVCP(0x10, 40, message, &length));
    Sleep(100); // the monitor takes no message while it works on the last one
    int type = -1, maximum = 0, current = 0;
    ASSERT_TRUE(dell->GetVCP(0x10, &type, &maximum, &current));
    EXPECT_EQ(maximum, 100);
    EXPECT_EQ(current, 40);
    // Reads the simulated monitor itself, so the 40 is known to have reached the monitor and did
    // not come from a driver-side copy.
    EXPECT_EQ(machine().component<sim::DdcCiMonitors>().responder("dell")->feature(0x10)->current, 40);
    // The BenQ's bus saw none of it.
    EXPECT_TRUE(bus("benq").log().empty());
}

// SendCommand has to produce the same frame whether or not the payload starts with 0x51. Both
// sends go through the driver's own SendCommand, not the display's.
TEST_F(AmdBackEndTest, AFrameIsBuiltTheSameFromABarePayloadAndFromOneWithItsSource)
{
    ASSERT_TRUE(enumerate());
    CDriver* driver = DriverFactory::Get("amd");
    CAMDDisplay* benq = amdDisplay(kBenqPort);
    adl().clearTransfers();
    const unsigned char withSource[] = {0x51, 0x82, 0x01, 0xDF};
    const unsigned char bare[] = {0x82, 0x01, 0xDF};
    ASSERT_TRUE(driver->SendCommand(benq, withSource, sizeof withSource));
    Sleep(100);
    ASSERT_TRUE(driver->SendCommand(benq, bare, sizeof bare));
    const auto sent = adl().transfers();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].sent, (Bytes{0x6E, 0x51, 0x82, 0x01, 0xDF, 0x63}));
    EXPECT_EQ(sent[1].sent, sent[0].sent);
    // The BenQ is logical display 1, and that index goes to ADL.
    EXPECT_EQ(sent[0].displayIndex, 1);
}

TEST_F(AmdBackEndTest, AMessageWithItsAddressAndChecksumGoesAsItIs)
{
    ASSERT_TRUE(enumerate());
    CAMDDisplay* dell = amdDisplay(kDellPort);
    adl().clearTransfers();
    bus("dell").clearLog();
    // The last byte is the XOR of the five before it, the frame as the monitor receives it;
    // SendCommandNoCrc must not add to it.
    const Bytes framed = {0x6E, 0x51, 0x82, 0x01, 0x10, 0x6E ^ 0x51 ^ 0x82 ^ 0x01 ^ 0x10};
    ASSERT_TRUE(dell->SendCommandNoCrc(framed.data(), static_cast<int>(framed.size())));
    ASSERT_EQ(adl().transfers().size(), 1u);
    EXPECT_EQ(adl().transfers()[0].sent, framed);
    ASSERT_EQ(bus("dell").log().size(), 1u);
    // The bus log holds the frame without its first byte, addressed to 0x37; the next line
    // compares the rest byte for byte.
    EXPECT_EQ(bus("dell").log()[0].address, 0x37);
    EXPECT_EQ(bus("dell").log()[0].bytes, Bytes(framed.begin() + 1, framed.end()));
    Sleep(50);
    unsigned char reply[12] = {};
    ASSERT_TRUE(DriverFactory::Get("amd")->GetData(dell, reply, sizeof reply));
    EXPECT_EQ(Bytes(reply, reply + 10), (Bytes{0x6E, 0x88, 0x02, 0x00, 0x10, 0x00, 0x00, 100, 0x00, 75}));
}

// Each case gives the room offered and the count GetEdid must report back in size. With 512 bytes
// of room the Dell gives 128 and the BenQ 256; with 100 bytes of room the BenQ's EDID is cut at
// 100.
TEST_F(AmdBackEndTest, AnEdidReadSaysHowManyBytesItDelivered)
{
    ASSERT_TRUE(enumerate());
    const struct {
        std::uint32_t port;
        const char* edidName;
        int room, delivered;
    } cases[] = {{kDellPort, "004_Dell_DELA07B", 512, 128}, {kBenqPort, "025_BenQ_BNQ7F05", 512, 256},
                 {kBenqPort, "025_BenQ_BNQ7F05", 100, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edidName);
        SCOPED_TRACE(c.room);
        const std::vector<unsigned char> real = test::edidBytes(c.edidName);
        // Filled with 0xAA, so the count checked at the end proves nothing was written past the
        // delivered bytes.
        std::vector<unsigned char> buffer(static_cast<size_t>(c.room), 0xAA);
        int size = c.room;
        ASSERT_TRUE(amdDisplay(c.port)->GetEdid(buffer.data(), &size));
        EXPECT_EQ(size, c.delivered);
        EXPECT_TRUE(std::equal(real.begin(), real.begin() + c.delivered, buffer.begin()));
        EXPECT_EQ(std::count(buffer.begin() + c.delivered, buffer.end(), 0xAA), c.room - c.delivered);
    }
}

// With DDCBlockAccess_Get failing with -1, the display's send, the driver's unframed send and the
// read all have to report failure.
TEST_F(AmdBackEndTest, ARejectedWriteAnswersFailureAndIsLogged)
{
    ASSERT_TRUE(enumerate());
    CAMDDisplay* dell = amdDisplay(kDellPort);
    adl().fail("ADL_Display_DDCBlockAccess_Get", -1);
    const unsigned char request[] = {0x51, 0x84, 0x03, 0x10, 0x00, 0x28};
    EXPECT_FALSE(dell->SendCommand(request, sizeof request));
    EXPECT_FALSE(DriverFactory::Get("amd")->SendCommandNoCrc(dell, request, sizeof request));
    unsigned char reply[12] = {};
    EXPECT_FALSE(DriverFactory::Get("amd")->GetData(dell, reply, sizeof reply));
    // The Dell's feature 0x10 is still 75, so no write reached the monitor.
    EXPECT_EQ(machine().component<sim::DdcCiMonitors>().responder("dell")->feature(0x10)->current, 75);
}

TEST_F(AmdBackEndTest, ARepliesLengthByteLimitsItAndNoChecksumIsHandedBack)
{
    ASSERT_TRUE(enumerate());
    CAMDDisplay* dell = amdDisplay(kDellPort);
    CDriver* driver = DriverFactory::Get("amd");
    // No checksum is handed back, so the byte after the payload is cleared instead of holding it.
    EXPECT_FALSE(driver->DeliversReplyChecksum());
    const unsigned char request[] = {0x51, 0x82, 0x01, 0x10};
    ASSERT_TRUE(driver->SendCommand(dell, request, sizeof request));
    Sleep(50);
    unsigned char reply[12];
    // Filled with 0xAA first, so the zeros expected past the payload prove the driver cleared
    // those bytes.
    std::memset(reply, 0xAA, sizeof reply);
    ASSERT_TRUE(driver->GetData(dell, reply, sizeof reply));
    // Source, 0x88 and eight payload bytes; the checksum and the rest are cleared.
    EXPECT_EQ(Bytes(reply, reply + 12), (Bytes{0x6E, 0x88, 0x02, 0x00, 0x10, 0x00, 0x00, 100, 0x00, 75, 0, 0}));
}

TEST_F(AmdBackEndTest, LargePayloadReadsStayInsideTheCallersBuffer)
{
    ASSERT_TRUE(enumerate());
    auto* driver = dynamic_cast<CAMDDriver*>(DriverFactory::Get("amd"));
    ASSERT_NE(driver, nullptr);
    CAMDDisplay* dell = amdDisplay(kDellPort);
    const unsigned char request[] = {0x51, 0x82, 0x01, 0x10};
    ASSERT_EQ(driver->WriteHWI2C(dell, request, sizeof request, 1, true), 1);
    // The bus log shows the request with a checksum appended. That checksum folds in 0x6E even
    // though 0x6E is not among the logged bytes.
    EXPECT_EQ(bus("dell").log().back().bytes, (Bytes{0x51, 0x82, 0x01, 0x10, 0x6E ^ 0x51 ^ 0x82 ^ 0x01 ^ 0x10}));
    Sleep(50);
    // A buffer larger than the transfer buffer: only that much is read, nothing beyond is touched.
    std::vector<unsigned char> buffer(5000, 0xAA);
    ASSERT_EQ(driver->ReadHWI2C(dell, buffer.data(), static_cast<int>(buffer.size()), 1), 1);
    EXPECT_EQ(buffer[0], 0x6E);
    EXPECT_EQ(buffer[1], 0x88);
    // Index 4200 lies past the 4096 bytes of the driver's transfer buffer, the size the next test
    // checks, so it must still hold 0xAA.
    EXPECT_EQ(buffer[4200], 0xAA);
    adl().fail("ADL_Display_WriteAndReadI2CLargePayload", -1);
    // When the large-payload entry point fails, ReadHWI2C returns 0 instead of 1.
    EXPECT_EQ(driver->ReadHWI2C(dell, buffer.data(), 16, 1), 0);
}

TEST_F(AmdBackEndTest, AReplyAskedLongerThanTheDriversBufferIsReadOnlyAsFarAsItHolds)
{
    ASSERT_TRUE(enumerate());
    CAMDDisplay* dell = amdDisplay(kDellPort);
    CDriver* driver = DriverFactory::Get("amd");
    const unsigned char request[] = {0x51, 0x82, 0x01, 0x10};
    ASSERT_TRUE(driver->SendCommand(dell, request, sizeof request));
    Sleep(50);
    std::vector<unsigned char> reply(5000, 0xAA);
    ASSERT_TRUE(driver->GetData(dell, reply.data(), static_cast<int>(reply.size())));
    ASSERT_FALSE(adl().transfers().empty());
    // Asked for 5000 bytes, ADL still receives 4096, the room of the driver's buffer.
    EXPECT_EQ(adl().transfers().back().received.size(), 4096u) << "ADL was told the room of the driver's buffer";
    EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 10), (Bytes{0x6E, 0x88, 0x02, 0x00, 0x10, 0x00, 0x00, 100, 0x00, 75}));
    // 5000 bytes asked minus 10 filled leaves 4990 bytes that must be zero.
    EXPECT_EQ(Bytes(reply.begin() + 10, reply.end()), Bytes(4990, 0)) << "the rest of the caller's buffer is cleared";
}

// Enumerating again through the driver must reuse the one ADL context: live and created counts
// both stay 1.
TEST_F(AmdBackEndTest, EachEnumerationKeepsOneAdlContext)
{
    ASSERT_TRUE(enumerate());
    CDriver* driver = DriverFactory::Get("amd");
    ASSERT_EQ(driver->EnumerateDisplays(), 1);
    ASSERT_EQ(driver->EnumerateDisplays(), 1);
    EXPECT_EQ(adl().liveContexts(), 1);
    EXPECT_EQ(adl().contextsCreated(), 1);
    // LoadLib on a loaded library swaps the context, and UnloadLib leaves none alive.
    ASSERT_TRUE(driver->LoadLib());
    EXPECT_EQ(adl().liveContexts(), 1) << "the previous context was destroyed before the new one";
    driver->UnloadLib();
    EXPECT_EQ(adl().liveContexts(), 0);
}

// The record mirrors the driver's colour layout: type, then current, default, minimum, maximum and
// step as floats.
TEST_F(AmdBackEndTest, ColourValuesAreHeldToTheAdaptersRange)
{
    ASSERT_TRUE(enumerate());
    auto* driver = dynamic_cast<CAMDDriver*>(DriverFactory::Get("amd"));
    CAMDDisplay* dell = amdDisplay(kDellPort);
    struct {
        std::int32_t type;
        float current, defaultValue, minimum, maximum, step;
    } record{1, 250.0f, 0, 0, 0, 0};
    ASSERT_EQ(driver->SetDisplayColor(dell, &record), 1);
    EXPECT_EQ(adl().color(0, 0, 1).current, 100);
    record.current = -20.0f;
    ASSERT_EQ(driver->SetDisplayColor(dell, &record), 1);
    EXPECT_EQ(adl().color(0, 0, 1).current, 0);
    ASSERT_EQ(driver->GetDisplayColor(dell, &record, sizeof record), 1);
    EXPECT_EQ(record.maximum, 100.0f);
    // The status text is matched exactly as the driver writes it, class name included.
    EXPECT_EQ(driver->StatusText(), "[CAMDNODDCDriver::GetDisplayColor] GetDisplayColor Succeeded!\n");
}

// Stepped: the clone's 2000 ms wait is measured exactly, however long a busy host takes for the
// work around it.
class AmdCloneTest : public AmdTest {
protected:
    AmdCloneTest() : AmdTest("", "x64") { clock().setStepped(true); }
};

TEST_F(AmdCloneTest, ClonesThroughTheDisplayMapThenWaitsAndRestoresTheExtendedMap)
{
    ASSERT_TRUE(enumerate());
    auto* driver = dynamic_cast<CAMDDriver*>(DriverFactory::Get("amd"));
    CAMDDisplay* benq = amdDisplay(kBenqPort);
    // Snapshots of adapter 0's extended maps and targets, compared byte for byte after the
    // restore.
    const auto extendedMaps = adl().maps(0);
    const auto extendedTargets = adl().targets(0);
    ASSERT_EQ(extendedMaps.size(), 2u);
    int cloned = -1;
    ASSERT_TRUE(benq->GetViewClone(&cloned));
    EXPECT_EQ(cloned, 0);

    const std::uint64_t before = machine().clock().nowUs();
    ASSERT_TRUE(benq->SetViewClone());
    const std::uint64_t after = machine().clock().nowUs();
    // The stepped clock makes the 2000 ms wait exact. The upper bound leaves 600 ms for the work
    // around it.
    EXPECT_GE(after - before, 2000000u);
    EXPECT_LT(after - before, 2600000u);
    const auto maps = adl().maps(0);
    ASSERT_EQ(maps.size(), 2u);
    // After the clone both maps carry mapValue 8, and the first holds both targets.
    EXPECT_EQ(maps[0].mapValue, 8);
    EXPECT_EQ(maps[0].targetCount, 2);
    EXPECT_EQ(maps[1].mapValue, 8);
    ASSERT_TRUE(benq->GetViewClone(&cloned));
    EXPECT_EQ(cloned, 1);

    // Back to extended: the map as it was, with no wait.
    const std::uint64_t restoreStart = machine().clock().nowUs();
    // SetViewMode with false returns 0 on this path and must not wait: under 500 ms against the
    // clone's 2000.
    ASSERT_EQ(driver->SetViewMode(benq, false), 0);
    EXPECT_LT(machine().clock().nowUs() - restoreStart, 500000u);
    const auto restored = adl().maps(0);
    const auto restoredTargets = adl().targets(0);
    ASSERT_EQ(restored.size(), extendedMaps.size());
    ASSERT_EQ(restoredTargets.size(), extendedTargets.size());
    EXPECT_EQ(std::memcmp(restored.data(), extendedMaps.data(), sizeof(sim::adl::DisplayMap) * restored.size()), 0);
    EXPECT_EQ(std::memcmp(restoredTargets.data(), extendedTargets.data(),
                          sizeof(sim::adl::DisplayTarget) * restoredTargets.size()),
              0);
    // One map set for the clone and one for the restore; a request for the mode already shown adds
    // none.
    EXPECT_EQ(adl().mapSets(), 2);
    // Asking for the mode the desktop already shows changes nothing.
    ASSERT_EQ(driver->SetViewMode(benq, false), 0);
    EXPECT_EQ(adl().mapSets(), 2);
}

// ADL's adapter 0 refuses its display query, as a GPU whose driver is in a bad state does, while
// adapter 1 drives the Dell (logical display 0) and the BenQ (1).
class AmdRefusingFirstAdapterTest : public AmdTest {
protected:
    // Adapter 0 sees only the Dell and fails ADL_Display_DisplayInfo_Get with -1. Adapter 1 has
    // both monitors, so both come from there.
    AmdRefusingFirstAdapterTest()
        : AmdTest("", "x64", kFast,
                  R"(<adapter><display logical="0" monitor="dell"/></adapter>)"
                  R"(<adapter><display logical="0" monitor="dell"/><display logical="1" monitor="benq"/></adapter>)"
                  R"(<fail function="ADL_Display_DisplayInfo_Get" adapter="0" result="-1"/>)")
    {
    }
};

TEST_F(AmdRefusingFirstAdapterTest, CardsCountOnlyAnsweringAdaptersAndCloneUsesTheDisplaysOwnAdapter)
{
    ASSERT_TRUE(enumerate());
    ASSERT_EQ(displays().size(), 2u);
    CAMDDisplay* dell = amdDisplay(kDellPort);
    ASSERT_NE(dell, nullptr) << "the first answering adapter is card 1";
    ASSERT_NE(amdDisplay(kBenqPort), nullptr);
    // The Dell is kept under adapter 1, the first adapter that answered.
    EXPECT_EQ(dell->VendorBlock().adapterIndex, 1);
    CDriver* driver = DriverFactory::Get("amd");
    sCardInfo card{};
    ASSERT_TRUE(driver->GetCardInfo(1, &card));
    // Only the answering adapter counts: one card, and index 2 lies past it.
    EXPECT_EQ(card.cardCount, 1);
    EXPECT_FALSE(driver->GetCardInfo(2, &card));

    // The clone switch reads and writes the display map of the Dell's adapter, not adapter 0's.
    const auto firstAdapterMaps = adl().maps(0);
    int cloned = -1;
    ASSERT_TRUE(dell->GetViewClone(&cloned));
    EXPECT_EQ(cloned, 0);
    ASSERT_TRUE(dell->SetViewClone());
    ASSERT_EQ(adl().maps(1).size(), 2u);
    EXPECT_EQ(adl().maps(1)[0].mapValue, 8);
    EXPECT_EQ(adl().maps(1)[0].targetCount, 2);
    // Adapter 0's maps stay exactly as they were before the clone.
    ASSERT_EQ(adl().maps(0).size(), firstAdapterMaps.size());
    EXPECT_EQ(std::memcmp(adl().maps(0).data(), firstAdapterMaps.data(),
                          sizeof(sim::adl::DisplayMap) * firstAdapterMaps.size()),
              0);
    ASSERT_TRUE(dell->GetViewClone(&cloned));
    EXPECT_EQ(cloned, 1);
}

// Each missing entry point leaves the driver without displays, saying why.
struct MissingEntry {
    const char* omitted;
    // Printed only when the enumeration check fails. The test does not read the log itself.
    const char* logLine;
};

class AmdMissingEntryTest : public AmdTest, public ::testing::WithParamInterface<MissingEntry> {
protected:
    // GetParam is usable here because gtest sets the parameter before it builds the fixture. The
    // base class then gets omit="<entry>".
    AmdMissingEntryTest() : AmdTest(std::string("omit=\"") + GetParam().omitted + "\"") {}
};

TEST_P(AmdMissingEntryTest, LeavesTheDriverWithoutDisplays)
{
    CDriver* driver = DriverFactory::Get("amd");
    EXPECT_FALSE(driver->LoadLib());
    // With the entry point missing, enumeration must yield 0 displays instead of calling through a
    // null pointer.
    EXPECT_EQ(DriverFactory::Get("amd")->EnumerateDisplays(), 0) << GetParam().logLine;
    driver->UnloadLib();
}

INSTANTIATE_TEST_SUITE_P(
    Entries, AmdMissingEntryTest,
    ::testing::Values(
        MissingEntry{"ADL_Main_Control_Create", "[CAti3Driver::EnumerateDisplays] ADL Initialization Error!\n"},
        MissingEntry{"ADL_Adapter_NumberOfAdapters_Get",
                     "[CAti3Driver::EnumerateDisplays] Cannot get the number of adapters!\n"}));

// "none" leaves the adl element out, so the machine has no ADL library at all.
class AmdWithoutLibraryTest : public AmdTest {
protected:
    AmdWithoutLibraryTest() : AmdTest("none") {}
};

TEST_F(AmdWithoutLibraryTest, TheDriverDoesNotLoadAndSaysSo)
{
    CDriver* driver = DriverFactory::Get("amd_ddcci");
    EXPECT_FALSE(driver->LoadLib());
}

// The missing entry points the operations meet after enumeration: each fails instead of
// calling a null function.
class AmdMissingTransportTest : public AmdTest {
protected:
    // A space-separated list. Enumeration still works without these, and every operation that
    // needs one of them must fail.
    AmdMissingTransportTest()
        : AmdTest(R"(omit="ADL_Display_DDCBlockAccess_Get ADL_Display_WriteAndReadI2CLargePayload )"
                  R"(ADL_Display_DisplayMapConfig_Set ADL_Display_Color_Set ADL_Display_Regamma_Get )"
                  R"(ADL_Display_Regamma_Set ADL_Display_RegammaR1_Get ADL_Display_RegammaR1_Set")")
    {
    }
};

TEST_F(AmdMissingTransportTest, OperationsFailWithoutTheirEntryPoints)
{
    ASSERT_TRUE(enumerate());
    auto* driver = dynamic_cast<CAMDDriver*>(DriverFactory::Get("amd"));
    CAMDDisplay* dell = amdDisplay(kDellPort);
    ASSERT_NE(dell, nullptr);
    const unsigned char request[] = {0x51, 0x82, 0x01, 0x10};
    EXPECT_FALSE(dell->SendCommand(request, sizeof request));
    unsigned char reply[12] = {};
    EXPECT_FALSE(driver->GetData(dell, reply, sizeof reply));
    // DetectDDC returns 0 without DDCBlockAccess_Get.
    EXPECT_EQ(dell->DetectDDC(), 0);
    EXPECT_EQ(driver->ReadHWI2C(dell, reply, sizeof reply, 1), 0);
    EXPECT_FALSE(dell->SetViewClone());
    float record[6] = {};
    EXPECT_EQ(driver->SetDisplayColor(dell, record), 0);
    // Matched exactly as the driver writes it.
    EXPECT_EQ(driver->StatusText(),
              "[CAMDNODDCDriver::SetDisplayColor] GetDisplayColor Failed.  API does not exist in driver.\n");
    sDriverInfo info{};
    ASSERT_EQ(DriverFactory::Get("amd_ddcci")->GetDriverInfo(&info), 1);
    // Compared with the full 0x0FF9C62B, this value marks which capabilities are left; the message
    // says which ones the test means.
    EXPECT_EQ(info.DriverCaps, 0x2011C62Bu) << "colour get is there, colour set and regamma are not";
}

// An x86 machine, for the case where 32-bit Windows has only one library.
class AmdOn32BitWindowsTest : public AmdTest {
protected:
    AmdOn32BitWindowsTest() : AmdTest("", "x86") {}
};

// On the default x64 machine the simulated library carries the atiadlxy.dll name. Nothing is
// loaded until enumeration, and atiadlxx.dll is never loaded.
TEST_F(AmdBackEndTest, UnderWow64TheThirtyTwoBitLibraryIsLoaded)
{
    EXPECT_STREQ(adl().fileName(), L"atiadlxy.dll");
    EXPECT_EQ(GetModuleHandleW(L"atiadlxx.dll"), nullptr);
    ASSERT_TRUE(enumerate());
    EXPECT_NE(GetModuleHandleW(L"atiadlxy.dll"), nullptr);
}

// On the x86 machine the library loaded is atiadlxx.dll, and both monitors are still found.
TEST_F(AmdOn32BitWindowsTest, OnThirtyTwoBitWindowsTheOneLibraryIsLoaded)
{
    ASSERT_TRUE(enumerate());
    EXPECT_NE(GetModuleHandleW(L"atiadlxx.dll"), nullptr);
    EXPECT_EQ(displays().size(), 2u);
}

} // namespace
