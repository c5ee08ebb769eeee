// The Intel control-library back end over the machine's "ControlLib32.dll": enumeration of the
// library's devices and outputs (an inactive output and one whose properties cannot be read are
// passed over), EDIDs through the panel descriptor, DDC/CI through I2C access on the monitors'
// own buses, the card list, the library's initialisation answers, a missing module or entry
// point, and the library shared by several driver objects.
#include "IntelControlTestMachine.h"
#include "support/TestEdids.h"

#include <Caching.h>
#include <DisplayKey.h>
#include <DriverFactory.h>
#include <vendors/IntelControlDriver.h>
#include <vendors/IntelControlLibrary.h>

#include <sim/ddcci/DdcCiMonitors.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using test::IntelControlMachineOptions;

class IntelControlBackEndTest : public test::IntelControlTestMachine {
protected:
    explicit IntelControlBackEndTest(const IntelControlMachineOptions& options = {})
        : IntelControlTestMachine(options)
    {
    }
    // Reads a VCP code's current value from the simulated monitor itself, not through the driver,
    // so a write is confirmed on the device and a neighbour shown untouched.
    int feature(const std::string& monitor, int code)
    {
        return machine().component<sim::DdcCiMonitors>().responder(monitor)->feature(code)->current;
    }
};

TEST_F(IntelControlBackEndTest, EnumeratesTheActiveOutputsWithTheirEdidsAndPorts)
{
    ASSERT_TRUE(enumerate());
    EXPECT_EQ(driverNames(), std::vector<std::string>{"intelControl"});
    ASSERT_EQ(displays().size(), 2u);
    // Each expected port with the stored EDID its output carries.
    const std::pair<std::uint32_t, const char*> expected[] = {{kDellPort, "006_Dell_DELA0A4"},
                                                              {kBenqPort, "025_BenQ_BNQ7F05"}};
    for (const auto& [port, edidName] : expected) {
        SCOPED_TRACE(edidName);
        CIntelControlDisplay* display = controlDisplay(port);
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->GetDriverType(), 32);
        const Bytes real = test::edidBytes(edidName);
        unsigned char edid[256] = {};
        int size = sizeof edid;
        ASSERT_TRUE(display->GetEdid(edid, &size));
        // The base block only: extensions are never read.
        EXPECT_EQ(size, 128);
        EXPECT_TRUE(std::equal(real.begin(), real.begin() + 128, edid));
        // The vendor block keeps the same 128 bytes that GetEdid returns.
        EXPECT_TRUE(std::equal(real.begin(), real.begin() + 128, display->VendorBlock().edid));
        // 1D table, matrix and 3D table, in the library's order.
        EXPECT_EQ(display->VendorBlock().lut1dIndex, 0);
        EXPECT_EQ(display->VendorBlock().matrixIndex, 1);
        EXPECT_EQ(display->VendorBlock().lut3dIndex, 2);
        char source[64] = {};
        ASSERT_TRUE(display->GetDeviceName(source, sizeof source));
        // The vendor block's device name equals the source name GetDeviceName reports.
        EXPECT_STREQ(display->VendorBlock().deviceName, source);
    }
    CDriver* driver = DriverFactory::Get("intelControl");
    sDriverInfo info{};
    // reserved starts filled with 0xAA: a version 4 request gets reserved[20] written as 0 while
    // reserved[19] keeps 0xAA.
    info.version = 4;
    std::fill(std::begin(info.reserved), std::end(info.reserved), 0xAA);
    ASSERT_EQ(driver->GetDriverInfo(&info), 1);
    EXPECT_STREQ(info.apiName, "INTELCONTROL API");
    EXPECT_EQ(info.ApiCode, 12);
    EXPECT_EQ(info.DriverCaps, 0x1CE80423u);
    EXPECT_EQ(info.reserved[20], 0);
    EXPECT_EQ(info.reserved[19], 0xAA);
}

TEST_F(IntelControlBackEndTest, OneDeviceGivesOneCardRecord)
{
    ASSERT_TRUE(enumerate());
    CDriver* driver = DriverFactory::Get("intelControl");
    // Indices 0 and 1 both answer the same record with cardCount 1; index 2 lies past the list and
    // fails.
    for (int index : {0, 1}) {
        sCardInfo card{};
        ASSERT_TRUE(driver->GetCardInfo(index, &card));
        EXPECT_EQ(card.PciID, 0x8088);
        EXPECT_EQ(card.ChipID, 0xFACE);
        EXPECT_EQ(card.cardCount, 1);
    }
    sCardInfo card{};
    EXPECT_FALSE(driver->GetCardInfo(2, &card));
}

TEST_F(IntelControlBackEndTest, VcpValuesRoundTripThroughI2cAccessOnTheMonitorsBus)
{
    ASSERT_TRUE(enumerate());
    CIntelControlDisplay* dell = controlDisplay(kDellPort);
    ASSERT_NE(dell, nullptr);
    // Clearing drops the enumeration's I2C traffic, so probe[0] is the detection write.
    library().clearCalls();
    ASSERT_EQ(dell->DetectDDC(), 1);
    // DetectDDC marks DDC usable in the cache section's record at this display's index.
    EXPECT_EQ(g_pCaching->Section()->records[dell->GetDisplayIndex()].ddcUsable, 1);
    const auto probe = library().i2cCalls();
    ASSERT_GE(probe.size(), 2u);
    // Offset 0x51 first, then the payload and its checksum over 0x6E 0x51 and the payload.
    EXPECT_EQ(probe[0].bytes, (Bytes{0x51, 0x82, 0x01, 0xDF, 0x63}));
    EXPECT_EQ(probe[0].address, 0x6Eu);
    EXPECT_EQ(probe[0].monitorId, "dell");
    // The second call, with operation 1, comes no sooner than 40000 microseconds after the first.
    EXPECT_EQ(probe[1].operation, 1u);
    EXPECT_GE(probe[1].timeUs - probe[0].timeUs, 40000u);

    unsigned char message[16] = {};
    int length = 0;
    ASSERT_TRUE(dell->SetVCP(0x10, 40, message, &length));
    // Gives the write 100 ms before the value is read back.
    Sleep(100);
    int type = -1, maximum = 0, current = 0;
    ASSERT_TRUE(dell->GetVCP(0x10, &type, &maximum, &current));
    EXPECT_EQ(maximum, 100);
    EXPECT_EQ(current, 40);
    EXPECT_EQ(feature("dell", 0x10), 40);
    // Only the bus of "dell" was written, so "benq" keeps 75.
    EXPECT_EQ(feature("benq", 0x10), 75);
}

TEST_F(IntelControlBackEndTest, TheRawTransportIsNotCarriedAndNoCrcSendsTheBytesAfterTheFirst)
{
    ASSERT_TRUE(enumerate());
    CIntelControlDisplay* benq = controlDisplay(kBenqPort);
    CDriver* driver = DriverFactory::Get("intelControl");
    // A complete frame with its checksum, the XOR of the address 0x6E and the non-zero payload
    // bytes; the 0x00 is left out since it changes nothing under XOR.
    const unsigned char framed[] = {0x51, 0x84, 0x03, 0x10, 0x00, 0x1E, 0x51 ^ 0x6E ^ 0x84 ^ 0x03 ^ 0x10 ^ 0x1E};
    EXPECT_FALSE(driver->SendCommandRaw(benq, framed, sizeof framed));
    library().clearCalls();
    // The address first, then the frame with its own checksum, which reaches the wire unchanged.
    Bytes addressed = {0x6E};
    // SendCommandNoCrc takes the target address as its first byte: 0x6E goes out as the I2C
    // address and only the bytes after it form the payload, checksum unchanged.
    addressed.insert(addressed.end(), std::begin(framed), std::end(framed));
    ASSERT_TRUE(benq->SendCommandNoCrc(addressed.data(), static_cast<int>(addressed.size())));
    const auto sent = library().i2cCalls();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].address, 0x6Eu);
    EXPECT_EQ(sent[0].bytes, Bytes(framed, framed + sizeof framed));
    Sleep(100);
    // 0x1E is 30, the value the frame sets for VCP 0x10 on "benq".
    EXPECT_EQ(feature("benq", 0x10), 30);
}

TEST_F(IntelControlBackEndTest, AFailedI2cAccessIsReportedAsAFailure)
{
    ASSERT_TRUE(enumerate());
    CIntelControlDisplay* dell = controlDisplay(kDellPort);
    CDriver* driver = DriverFactory::Get("intelControl");
    // Every ctlI2CAccess call now answers kDataWrite.
    library().fail("ctlI2CAccess", sim::ctl::kDataWrite);
    const unsigned char request[] = {0x51, 0x84, 0x03, 0x10, 0x00, 0x28};
    EXPECT_FALSE(driver->SendCommand(dell, request, sizeof request));
    unsigned char reply[12] = {};
    EXPECT_FALSE(driver->GetData(dell, reply, sizeof reply));
    // The request would have set 0x28 = 40; the monitor keeps 75.
    EXPECT_EQ(feature("dell", 0x10), 75);
}

class IntelControlShortDescriptorTest : public IntelControlBackEndTest {
protected:
    IntelControlShortDescriptorTest() : IntelControlBackEndTest(options()) {}
    static IntelControlMachineOptions options()
    {
        IntelControlMachineOptions options;
        // A 100-byte panel descriptor is shorter than the 128-byte base block.
        options.dellAttributes = R"(descriptor-bytes="100")";
        return options;
    }
};

// The short descriptor is the device's first output: the output after it is still found.
TEST_F(IntelControlShortDescriptorTest, ADescriptorShorterThanABlockIsNoEdid)
{
    ASSERT_TRUE(enumerate());
    EXPECT_EQ(controlDisplay(kDellPort), nullptr);
    EXPECT_NE(controlDisplay(kBenqPort), nullptr);
}

class IntelControlPropertiesFailTest : public IntelControlBackEndTest {
protected:
    IntelControlPropertiesFailTest() : IntelControlBackEndTest(options()) {}
    static IntelControlMachineOptions options()
    {
        IntelControlMachineOptions options;
        // The samsung output's property query fails.
        options.samsungAttributes = R"(properties="fail")";
        return options;
    }
};

TEST_F(IntelControlPropertiesFailTest, AnOutputWhosePropertiesCannotBeReadIsPassedOver)
{
    // The Dell before it stays registered and the BenQ after it is still found.
    ASSERT_TRUE(enumerate());
    // With the samsung output skipped, the two others make the count of 2.
    ASSERT_EQ(displays().size(), 2u);
    EXPECT_NE(controlDisplay(kDellPort), nullptr);
    EXPECT_NE(controlDisplay(kBenqPort), nullptr);
}

struct LibraryCase {
    const char* name;
    const char* attributes;  // nullptr: no library
    // Child elements of the library's description, here fail entries naming a function and the
    // result it returns.
    std::string children;
    bool loads;
};

class IntelControlLibraryCaseTest : public IntelControlBackEndTest,
                                    public ::testing::WithParamInterface<LibraryCase> {
protected:
    IntelControlLibraryCaseTest() : IntelControlBackEndTest(options()) {}
    // GetParam is static in WithParamInterface, so options() can read the case while the base is
    // still being built.
    static IntelControlMachineOptions options()
    {
        IntelControlMachineOptions options;
        options.libraryAttributes = GetParam().attributes;
        options.libraryChildren = GetParam().children;
        return options;
    }
};

TEST_P(IntelControlLibraryCaseTest, LoadsOnlyWhenTheLibraryOpens)
{
    CIntelControlDriver driver;
    EXPECT_EQ(driver.LoadLib(), GetParam().loads);
    EXPECT_EQ(driver.HoldsLibrary(), GetParam().loads);
    // The shared library instance gains one reference only when loading succeeds.
    EXPECT_EQ(CIntelControlLibrary::Instance().References(), GetParam().loads ? 1 : 0);
    driver.UnloadLib();
    driver.ClearDisplays();
    // UnloadLib and ClearDisplays together bring the count back to 0; where a library exists, no
    // handle stays open.
    EXPECT_EQ(CIntelControlLibrary::Instance().References(), 0);
    if (GetParam().attributes)
        EXPECT_EQ(library().openHandles(), 0);
}

// Five cases: installed, no module, no ctlInit entry point, ctlInit refused and device enumeration
// refused; only the first loads, and each case's name becomes the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntelControlLibraryCaseTest,
    ::testing::Values(LibraryCase{"Installed", "", "", true}, LibraryCase{"NoModule", nullptr, "", false},
                      // A freshly loaded module without ctlInit has no API handle: no device answers.
                      LibraryCase{"NoInit", R"(omit="ctlInit")", "", false},
                      LibraryCase{"InitRefused", "", R"(<fail function="ctlInit" result="0x40000006"/>)", false},
                      LibraryCase{"NoDevices", "", R"(<fail function="ctlEnumerateDevices" result="0x4000000B"/>)",
                                  false}),
    [](const ::testing::TestParamInfo<LibraryCase>& info) { return std::string(info.param.name); });

TEST_F(IntelControlBackEndTest, AHandleAlreadyOpenIsUsedAsItIs)
{
    // The test opens a handle before enumerating; an init count of 1 shows that enumeration used
    // that handle and did not call init again.
    sim::ctl::InitArgs args{};
    args.size = sizeof args;
    void* handle = nullptr;
    ASSERT_EQ(library().init(&args, &handle), sim::ctl::kSuccess);
    ASSERT_TRUE(enumerate());
    EXPECT_EQ(displays().size(), 2u);
    EXPECT_EQ(library().initCalls(), 1);
}

class IntelControlNoLibraryTest : public IntelControlBackEndTest {
protected:
    IntelControlNoLibraryTest() : IntelControlBackEndTest(options()) {}
    static IntelControlMachineOptions options()
    {
        IntelControlMachineOptions options;
        // nullptr attributes mean no library module at all.
        options.libraryAttributes = nullptr;
        return options;
    }
};

TEST_F(IntelControlNoLibraryTest, TheWalkRegistersNoControlLibraryDisplay)
{
    // enumerate's result is not checked: displays of other drivers may remain, but none may have
    // type 32, and no driver may be named intelControl.
    enumerate();
    for (VMKSDK::IDisplay* display : displays())
        EXPECT_NE(display->GetDriverType(), 32);
    const std::vector<std::string> names = driverNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "intelControl"), 0);
}

class IntelControlNoI2cTest : public IntelControlBackEndTest {
protected:
    IntelControlNoI2cTest() : IntelControlBackEndTest(options()) {}
    static IntelControlMachineOptions options()
    {
        IntelControlMachineOptions options;
        // The library lacks the ctlI2CAccess entry point.
        options.libraryAttributes = R"(omit="ctlI2CAccess")";
        return options;
    }
};

TEST_F(IntelControlNoI2cTest, ADisplayIsFoundButCarriesNoDdcCi)
{
    ASSERT_TRUE(enumerate());
    CIntelControlDisplay* dell = controlDisplay(kDellPort);
    ASSERT_NE(dell, nullptr);
    // DetectDDC answers 0 without making any I2C call.
    EXPECT_EQ(dell->DetectDDC(), 0);
    EXPECT_TRUE(library().i2cCalls().empty());
}

TEST_F(IntelControlBackEndTest, UnloadingThroughOneDriverLeavesTheOthersWorking)
{
    ASSERT_TRUE(enumerate());
    CDriver* combined = DriverFactory::Get("intelControl");
    ASSERT_NE(controlDisplay(kDellPort), nullptr);
    // A display of the combined driver's own, outside the display system's map, which the
    // colour driver's enumeration below rebuilds.
    CIntelControlDisplay dell;
    dell.SetDriver(combined);
    dell.SetVendorInfo(&controlDisplay(kDellPort)->VendorBlock(), sizeof(sIntelControlVendorInfo));

    // The colour-only driver shares the same library instance: loading it raises the count to 2,
    // and unloading it drops the count to 1 with one handle still open.
    CDriver* colour = DriverFactory::Get("intelControl_noddcci");
    ASSERT_TRUE(colour->LoadLib());
    EXPECT_EQ(CIntelControlLibrary::Instance().References(), 2);
    colour->UnloadLib();
    EXPECT_EQ(CIntelControlLibrary::Instance().References(), 1);
    EXPECT_EQ(library().openHandles(), 1);

    library().clearCalls();
    const unsigned char request[] = {0x51, 0x82, 0x01, 0x10};
    // combined still reaches the bus through the reference it holds, and the display built here
    // still sends its 3D table.
    EXPECT_TRUE(combined->SendCommand(&dell, request, sizeof request));
    ASSERT_EQ(library().i2cCalls().size(), 1u);
    EXPECT_EQ(library().i2cCalls()[0].result, sim::ctl::kSuccess);
    EXPECT_EQ(dell.TestHW3DLUT(), 1);

    // Dropping the last reference closes the handle, after which the same send fails.
    combined->UnloadLib();
    EXPECT_EQ(library().openHandles(), 0);
    EXPECT_FALSE(combined->SendCommand(&dell, request, sizeof request));
}

} // namespace
