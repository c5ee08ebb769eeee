// The NVIDIA back end over the machine's nvapi.dll: enumeration over two GPUs, DDC/CI through
// NVAPI's I2C to the monitors' own buses, the fall back to version-1 I2C records, the detection's
// timing, clone queries, and the selection falling through when NVAPI is missing.
#include "NvidiaTestMachine.h"

#include "support/TestEdids.h"

#include <Caching.h>
#include <DisplayKey.h>
#include <Driver.h>
#include <color/NVidiaColorMathDisplay.h>
#include <vendors/NVDDCDriver.h>

#include <sim/Displays.h>
#include <sim/ddcci/DdcCiMonitors.h>

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <ostream>
#include <set>

namespace {

using sim::I2cTransaction;
using Bytes = std::vector<std::uint8_t>;
using Call = sim::NvApiLibrary::I2cCall;

// The Dell and the LG share a GPU (the LG's bus stays silent while the Dell is driven); the BenQ
// is on the other. The values are what a display reports as its port.
constexpr std::uint32_t kDellPort = 0x10001;
constexpr std::uint32_t kLgPort = 0x20001;
constexpr std::uint32_t kBenqPort = 0x10002;

// Keeps, in order, only the logged NVAPI I2C calls whose write flag matches; the detection tests
// count attempts by their writes.
std::vector<Call> callsOf(const std::vector<Call>& calls, bool write)
{
    std::vector<Call> chosen;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(chosen),
                 [write](const Call& call) { return call.write == write; });
    return chosen;
}

class NvidiaBackEndTest : public test::NvidiaTestMachine {};

TEST_F(NvidiaBackEndTest, FindsTheMonitorsOfBothGpusOnTheirPortsWithTheirEdids)
{
    // The driver selection runs over the machine, and with NVAPI present only the nvidia driver is
    // chosen.
    ASSERT_TRUE(enumerate());
    EXPECT_EQ(driverNames(), std::vector<std::string>{"nvidia"});
    const std::pair<std::uint32_t, const char*> expected[] = {
        {kDellPort, "004_Dell_DELA07B"}, {kLgPort, "010_Goldstar_GSM5B54"}, {kBenqPort, "025_BenQ_BNQ7F05"}};
    ASSERT_EQ(displays().size(), 3u);
    // A set, so that a handle shared by two displays shows up as a size below 3.
    std::set<DWORD> handles;
    for (const auto& [port, edidName] : expected) {
        SCOPED_TRACE(edidName);
        CNVDisplay* display = nvDisplay(port);
        ASSERT_NE(display, nullptr);
        EXPECT_EQ(display->GetDriverType(), kDriverNvidia);
        const std::vector<unsigned char> real = test::edidBytes(edidName);
        unsigned char edid[128] = {};
        int size = sizeof edid;
        // Only the 128-byte base block is asked for and compared.
        ASSERT_TRUE(display->GetEdid(edid, &size));
        EXPECT_TRUE(std::equal(edid, edid + 128, real.begin()));
        // The enumeration matched it to its Windows monitor: its cache record holds the port.
        EXPECT_EQ(g_pCaching->Section()->records[display->GetDisplayIndex()].displayPort, static_cast<int>(port));
        handles.insert(display->GetHandle());
    }
    EXPECT_EQ(handles.size(), 3u) << "every display has a handle of its own";

    char name[64] = {};
    int length = sizeof name;
    // length goes in as the room and comes back as what was written.
    ASSERT_TRUE(nvDisplay(kDellPort)->GetDriverName(name, &length));
    EXPECT_STREQ(name, "NV3 API");
    char device[64] = {};
    ASSERT_TRUE(nvDisplay(kBenqPort)->GetDeviceName(device, sizeof device));
    EXPECT_STREQ(device, "\\\\.\\DISPLAY3");
}

TEST_F(NvidiaBackEndTest, ReadsAndWritesVcpValuesThroughNvapiOnTheMonitorsBus)
{
    ASSERT_TRUE(enumerate());
    CNVDisplay* dell = nvDisplay(kDellPort);
    // A monitor that answers gives 1, and the result is kept in the display's cache record as
    // ddcUsable.
    ASSERT_EQ(dell->DetectDDC(), 1);
    EXPECT_EQ(g_pCaching->Section()->records[dell->GetDisplayIndex()].ddcUsable, 1);
    // Cleared so that the log starts with the set below and not with the detection's traffic.
    bus("dell").clearLog();

    unsigned char message[16] = {};
    int length = 0;
    // Brightness (code 0x10) is set to 40, which is 0x28 on the wire; the GetVCP after it reads
    // the value back, and the simulated monitor's stored feature is checked as well.
    ASSERT_TRUE(dell->SetVCP(0x10, 40, message, &length));
    int type = -1, maximum = 0, current = 0;
    ASSERT_TRUE(dell->GetVCP(0x10, &type, &maximum, &current));
    EXPECT_EQ(maximum, 100);
    EXPECT_EQ(current, 40);
    EXPECT_EQ(machine().component<sim::DdcCiMonitors>().responder("dell")->feature(0x10)->current, 40);

    // On the wire: the register address 0x51, then the message and its checksum (seeded with 0x6E).
    const std::vector<I2cTransaction> log = bus("dell").log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0].direction, I2cTransaction::Direction::Write);
    EXPECT_EQ(log[0].address, 0x37);
    // 0x37 is the DDC/CI device address. 0x84 is 0x80 plus the four bytes that follow it (opcode
    // 0x03, code 0x10, value 0x00 0x28); the request after it has 0x82 for its two bytes (opcode
    // 0x01, code 0x10).
    EXPECT_EQ(log[0].bytes, (Bytes{0x51, 0x84, 0x03, 0x10, 0x00, 0x28, 0x6E ^ 0x51 ^ 0x84 ^ 0x03 ^ 0x10 ^ 0x28}));
    EXPECT_EQ(log[1].bytes, (Bytes{0x51, 0x82, 0x01, 0x10, 0x6E ^ 0x51 ^ 0x82 ^ 0x01 ^ 0x10}));
    EXPECT_EQ(log[2].direction, I2cTransaction::Direction::Read);
    // Every transfer went on the display's version-3 record at 100 kHz.
    for (const Call& call : nvapi().i2cCalls()) {
        EXPECT_EQ(call.recordVersion, 3u);
        EXPECT_EQ(call.speed, 4u);
    }
    // The LG on the same GPU saw none of it.
    EXPECT_TRUE(bus("lg").log().empty());
}

TEST_F(NvidiaBackEndTest, ACorruptedReplyIsNoValue)
{
    ASSERT_TRUE(enumerate());
    CNVDisplay* dell = nvDisplay(kDellPort);
    ASSERT_EQ(dell->DetectDDC(), 1);
    // Every reply from the Dell now carries a wrong checksum.
    sim::DdcCiFaults faults;
    faults.badChecksum = sim::DdcCiFaults::kAlways;
    machine().component<sim::DdcCiMonitors>().responder("dell")->setFaults(faults);
    int type = -1, maximum = -1, current = -1;
    EXPECT_FALSE(dell->GetVCP(0x10, &type, &maximum, &current));
    // Even on failure the value out is cleared to 0 rather than left at -1.
    EXPECT_EQ(current, 0);
}

TEST_F(NvidiaBackEndTest, ForwardingOperationsAnswerWhatTheDriverAnswered)
{
    ASSERT_TRUE(enumerate());
    // The LG does not acknowledge DDC/CI, so NVAPI's write fails.
    const unsigned char request[] = {0x51, 0x82, 0x01, 0x10};
    // Both send paths report the failed write.
    EXPECT_FALSE(nvDisplay(kLgPort)->SendCommand(request, sizeof request));
    EXPECT_FALSE(nvDisplay(kLgPort)->SendCommandRaw(request, sizeof request));
    EXPECT_TRUE(nvDisplay(kDellPort)->SendCommand(request, sizeof request));
    // A message as given: its first byte is the device address, the rest goes unchanged.
    const std::uint8_t checksum = 0x6E ^ 0x51 ^ 0x82 ^ 0x01 ^ 0x10;
    const unsigned char raw[] = {0x6E, 0x51, 0x82, 0x01, 0x10, checksum};
    Sleep(100); // the monitor takes no message while it works on the last one
    bus("dell").clearLog();
    EXPECT_TRUE(nvDisplay(kDellPort)->SendCommandNoCrc(raw, sizeof raw));
    ASSERT_EQ(bus("dell").log().size(), 1u);
    // The leading 0x6E is dropped and no checksum is added: the bus gets the remaining five bytes
    // as they were given.
    EXPECT_EQ(bus("dell").log()[0].bytes, (Bytes{0x51, 0x82, 0x01, 0x10, checksum}));
    unsigned char reply[12] = {};
    int length = sizeof reply;
    // With NVAPI's I2C read made to fail, GetData reports the failure.
    nvapi().fail(sim::nvapi::Function::I2cRead, sim::nvapi::kError);
    EXPECT_FALSE(nvDisplay(kDellPort)->GetData(reply, &length));

    // A display whose block holds no EDID.
    CNVDisplay bare;
    bare.SetDriver(nvDisplay(kDellPort)->GetDriver());
    unsigned char edid[128] = {};
    int size = sizeof edid;
    EXPECT_FALSE(bare.GetEdid(edid, &size));
}

TEST_F(NvidiaBackEndTest, TheEdidIsGivenOnlyWithASoundHeader)
{
    struct Case {
        const char* what;
        Bytes header;
        bool given;
    };
    // A header whose second byte is 0x00 is given with that byte restored to 0xFF; an all-zero
    // header is refused.
    const Case cases[] = {
        {"a sound header", {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}, true},
        {"a header with its second byte cleared is repaired", {0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}, true},
        {"no header", {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, false},
    };
    CNVDDCDriver driver;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sNVVendorInfo block{};
        std::copy(c.header.begin(), c.header.end(), block.edid.data);
        // A marker past the base block shows that the second 128-byte block is copied as well.
        block.edid.data[200] = 0x5A;
        CNVDisplay display;
        display.SetVendorInfo(&block, sizeof block);
        unsigned char edid[300] = {};
        int size = sizeof edid;
        ASSERT_EQ(driver.GetEdid(&display, edid, &size), c.given);
        if (!c.given)
            continue;
        // The 300-byte room is larger than the block's EDID, so size is capped at 256.
        EXPECT_EQ(size, 256) << "at most the 256 bytes the block holds";
        EXPECT_EQ(Bytes(edid, edid + 8), (Bytes{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00}));
        EXPECT_EQ(edid[200], 0x5A);
    }
}

TEST_F(NvidiaBackEndTest, EachDisplayGetsItsVendorsColourEngineAfterTheEnumeration)
{
    ASSERT_TRUE(enumerate());
    CNVDisplay* benq = nvDisplay(kBenqPort);
    // The enumeration has already given the display an engine; the NVIDIA one is bound to the
    // display's device name.
    ColorMathDisplay* first = benq->ColorMath();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(dynamic_cast<NVidiaColorMathDisplay*>(first), nullptr);
    EXPECT_TRUE(benq->ColorMathReady());
    EXPECT_EQ(first->DeviceName(), "\\\\.\\DISPLAY3");

    // Asking for mode 1 replaces the engine with a new object and records the mode.
    EXPECT_EQ(benq->CreateColorMath(1), 1);
    EXPECT_NE(benq->ColorMath(), first);
    EXPECT_EQ(benq->ColorMathMode(), 1);
}

// Stepped time, so that the upper bounds do not depend on how soon a busy host runs the
// detection again once each of its pauses has passed.
class NvidiaDetectionTimingTest : public test::NvidiaTestMachine {
protected:
    NvidiaDetectionTimingTest() { clock().setStepped(true); }
};

TEST_F(NvidiaDetectionTimingTest, DetectionPacesItsAttemptsOnTheMachineClock)
{
    ASSERT_TRUE(enumerate());
    CNVDisplay* lg = nvDisplay(kLgPort);
    bus("lg").clearLog();
    // The LG never answers DDC/CI, so detection runs every attempt and gives 0.
    EXPECT_EQ(lg->DetectDDC(), 0);
    EXPECT_EQ(lg->VendorBlock().useI2cV1, 1) << "the display stays on version-1 records";

    const std::vector<I2cTransaction> log = bus("lg").log();
    ASSERT_EQ(log.size(), 18u) << "three fast and six slow attempts, each a write and a read";
    for (size_t attempt = 0; attempt < 9; ++attempt) {
        SCOPED_TRACE(attempt);
        const I2cTransaction& write = log[2 * attempt];
        const I2cTransaction& read = log[2 * attempt + 1];
        ASSERT_EQ(write.direction, I2cTransaction::Direction::Write);
        ASSERT_EQ(read.direction, I2cTransaction::Direction::Read);
        // The wait for a reply is 100 ms on the three fast attempts and 1000 ms on the six slow
        // ones; the upper bound leaves 500 ms of slack.
        const std::uint64_t replyWaitMs = (read.timeUs - write.timeUs) / 1000;
        const std::uint64_t expectedWait = attempt < 3 ? 100 : 1000;
        EXPECT_GE(replyWaitMs, expectedWait);
        EXPECT_LT(replyWaitMs, expectedWait + 500);
        if (attempt > 0) {
            // 100 ms after a failed attempt, then 100 ms before every write.
            const std::uint64_t pauseMs = (write.timeUs - log[2 * attempt - 1].timeUs) / 1000;
            EXPECT_GE(pauseMs, 200u);
            EXPECT_LT(pauseMs, 700u);
        }
    }
    const std::vector<Call> writes = callsOf(nvapi().i2cCalls(), true);
    ASSERT_EQ(writes.size(), 9u);
    // The first three attempts use version-3 records and the fourth switches to version 1.
    EXPECT_EQ(writes[2].recordVersion, 3u);
    EXPECT_EQ(writes[3].recordVersion, 1u);
}

TEST_F(NvidiaBackEndTest, CloneQueryComparesTheOutputsDisplayIds)
{
    ASSERT_TRUE(enumerate());
    // -1 stays if the query never writes its answer.
    auto cloneOf = [this](std::uint32_t port) {
        int cloned = -1;
        EXPECT_TRUE(nvDisplay(port)->GetViewClone(&cloned));
        return cloned;
    };
    EXPECT_EQ(cloneOf(kDellPort), 0);
    EXPECT_EQ(cloneOf(kLgPort), 0);

    // The clone layout mirrors the Dell and the LG; the BenQ stays a display of its own.
    ASSERT_EQ(machine().component<sim::Displays>().showClone(), sim::LayoutError::None);
    EXPECT_EQ(cloneOf(kDellPort), 1);
    EXPECT_EQ(cloneOf(kLgPort), 1);
    EXPECT_EQ(cloneOf(kBenqPort), 0);

    // A failed query is a failure, not a display on its own.
    nvapi().fail(sim::nvapi::Function::GetDisplayConfig, sim::nvapi::kError);
    int cloned = -1;
    EXPECT_FALSE(nvDisplay(kDellPort)->GetViewClone(&cloned));
    // The failed query leaves the caller's value alone.
    EXPECT_EQ(cloned, -1);
}

class NvidiaOldDriverTest : public test::NvidiaTestMachine {
protected:
    NvidiaOldDriverTest() : NvidiaTestMachine(options()) {}
    // Built on the default options with only the Dell's refusal of version-3 records turned on.
    static test::NvidiaMachineOptions options()
    {
        test::NvidiaMachineOptions refusing;
        refusing.dellRefusesI2cV3 = true;
        return refusing;
    }
};

TEST_F(NvidiaOldDriverTest, AMonitorThatRefusesVersion3RecordsIsServedWithVersion1Records)
{
    ASSERT_TRUE(enumerate());
    CNVDisplay* dell = nvDisplay(kDellPort);
    ASSERT_EQ(dell->DetectDDC(), 1);
    EXPECT_EQ(dell->VendorBlock().useI2cV1, 1);
    const std::vector<Call> detection = callsOf(nvapi().i2cCalls(), true);
    // Three fast attempts on version 3 fail, and the first slow one, on version 1, succeeds: four
    // writes.
    ASSERT_EQ(detection.size(), 4u) << "found on the first slow attempt";
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(detection[i].recordVersion, 3u);
        EXPECT_NE(detection[i].status, sim::nvapi::kOk);
    }
    EXPECT_EQ(detection[3].recordVersion, 1u);
    // The speed is compared as the machine logs it.
    EXPECT_EQ(detection[3].speed, 27u);
    EXPECT_EQ(detection[3].status, sim::nvapi::kOk);

    // The output's speeds take effect on its transfers.
    CDriver* driver = dell->GetDriver();
    // Value 1 ends up as the speed of reads and value 2 as that of writes, as the loop below
    // checks.
    EXPECT_EQ(driver->SetOutputValue1(dell, 40), 1);
    EXPECT_EQ(driver->SetOutputValue2(dell, 50), 1);
    // Cleared so that only the transfers of SetVCP and GetVCP are checked.
    nvapi().clearI2cCalls();
    unsigned char message[16] = {};
    int length = 0;
    ASSERT_TRUE(dell->SetVCP(0x10, 30, message, &length));
    int type = 0, maximum = 0, current = 0;
    ASSERT_TRUE(dell->GetVCP(0x10, &type, &maximum, &current));
    EXPECT_EQ(current, 30);
    const std::vector<Call> calls = nvapi().i2cCalls();
    ASSERT_FALSE(calls.empty());
    for (const Call& call : calls) {
        EXPECT_EQ(call.recordVersion, 1u);
        EXPECT_EQ(call.speed, call.write ? 50u : 40u);
    }
}

// One way for NVAPI to be unusable: the NoLibrary case passes null attributes, the others omit an
// export or make one fail through the children markup.
struct MissingCase {
    const char* what;
    const char* nvapiAttributes;
    std::string nvapiChildren;
};

test::NvidiaMachineOptions optionsOf(const MissingCase& c)
{
    test::NvidiaMachineOptions options;
    options.nvapiAttributes = c.nvapiAttributes;
    options.nvapiChildren = c.nvapiChildren;
    return options;
}

// gtest prints a case by its name in failure messages.
void PrintTo(const MissingCase& c, std::ostream* out)
{
    *out << c.what;
}

class NvidiaMissingTest : public test::NvidiaTestMachine, public ::testing::WithParamInterface<MissingCase> {
protected:
    // GetParam is already available in the constructor, so each case builds its own machine.
    NvidiaMissingTest() : NvidiaTestMachine(optionsOf(GetParam())) {}
};

TEST_P(NvidiaMissingTest, TheSelectionFallsThroughToTheGenericDriver)
{
    // Enumeration still succeeds: the generic driver takes over all three displays.
    ASSERT_TRUE(enumerate());
    EXPECT_EQ(driverNames(), std::vector<std::string>{"gpudriver"});
    EXPECT_EQ(displays().size(), 3u);
    for (VMKSDK::IDisplay* display : displays())
        EXPECT_EQ(display->GetDriverType(), kDriverGeneric);
}

// Each instance is named after its case's what field.
INSTANTIATE_TEST_SUITE_P(
    Cases, NvidiaMissingTest,
    ::testing::Values(MissingCase{"NoLibrary", nullptr, ""},
                      MissingCase{"NoQueryInterface", R"(omit="nvapi_QueryInterface")", ""},
                      MissingCase{"NoInitialize", R"(omit="NvAPI_Initialize")", ""},
                      MissingCase{"NoGpuEnumeration", R"(omit="NvAPI_EnumPhysicalGPUs")", ""},
                      MissingCase{"InitializeFails", "", R"(<fail function="NvAPI_Initialize" status="-6"/>)"}),
    [](const ::testing::TestParamInfo<MissingCase>& info) { return std::string(info.param.what); });

} // namespace
