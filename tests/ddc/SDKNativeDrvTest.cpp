// The DDC back end over the display SDK, on the default machine (the SDK's generic driver
// reaches the Dell over the monitor-configuration API; the AOC has no DDC/CI), on a desk with
// two identical monitors, and over scripted SDK displays.
#include "DdcMachine.h"
#include "ScriptedSdkDisplay.h"

#include "support/NvidiaMachineDescription.h"
#include "support/TestEdids.h"

#include <DisplayKey.h>
#include <DriverFactory.h>
#include <RegistryHelpers.h>
#include <SDKNativeDrv.h>
#include <SdkCapabilitiesKey.h>

#include <sim/ddcci/DdcCiMonitors.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>

namespace {

constexpr int kDell = 0x10001;
constexpr int kAoc = 0x10002;
constexpr int kLeft = 0x10001;
constexpr int kRight = 0x10002;
constexpr uint8_t kCapabilitiesRequest = 0xF3;
constexpr uint8_t kSetVcp = 0x03;
constexpr uint8_t kGetVcp = 0x01;
// The rest the monitor-configuration API takes after each call, and the back end's own.
constexpr uint64_t kMonitorConfigurationRestMs = 80;
constexpr uint64_t kBackEndRestMs = 50;

const char* const kDellKey = "Software\\Vellmark\\SDK\\DEL40EE\\J42MC774133I";
const char* const kTwinCapabilities = "(prot(monitor)type(LCD)model(Q27T)cmds(01 02 03 F3)vcp(10 12 DF)mccs_ver(2.1))";

std::string twinMonitor(const char* id, const char* output, int brightness)
{
    return std::string(R"(<monitor id=")") + id + R"(" output=")" + output + R"(">
      <edid>)" + test::edidHex("030_AOC_AOC2701") + R"(</edid>
      <ddcci vcp-version="2.1">
        <capabilities>)" + kTwinCapabilities + R"(</capabilities>
        <vcp code="10" max="100" current=")" + std::to_string(brightness) + R"("/>
      </ddcci>
    </monitor>)";
}

// Two monitors of one model without a serial number: byte-identical EDIDs.
std::string twinDeskDescription()
{
    return R"(<machine name="twin-desk"><displays>
  <adapter name="NVIDIA GeForce RTX 3060" vendor-id="10de" device-id="2504" sources="2">)" +
           twinMonitor("left", "displayport", 30) + twinMonitor("right", "hdmi", 60) + R"(
  </adapter>
</displays></machine>)";
}

// The Dell with a serial-number text holding a backslash.
std::string backslashSerialDescription()
{
    std::vector<unsigned char> edid = test::edidBytes("021_Dell_DEL40EE");
    for (size_t at = 54; at < 126; at += 18) {
        if (edid[at] == 0 && edid[at + 1] == 0 && edid[at + 3] == 0xFF) {
            const char serial[13] = {'J', '4', '2', '\\', 'M', 'C', '7', '7', '\n', ' ', ' ', ' ', ' '};
            std::memcpy(&edid[at + 5], serial, sizeof serial);
        }
    }
    test::mendEdidChecksum(edid);
    return R"(<machine name="serial-desk"><displays>
  <adapter name="NVIDIA GeForce RTX 3060" vendor-id="10de" device-id="2504" sources="1">
    <monitor id="dell" output="displayport">
      <edid>)" + test::edidHexOf(edid) + R"(</edid>
      <ddcci vcp-version="2.1">
        <capabilities>(prot(monitor)model(P2414H)vcp(10 DF)mccs_ver(2.1))</capabilities>
        <vcp code="10" max="100" current="75"/>
      </ddcci>
    </monitor>
  </adapter>
</displays></machine>)";
}

class NativeTest : public test::DdcTest {
protected:
    // Fast enough for enumerations of seconds, slow enough that a loaded host cannot blur a
    // 50 ms rest.
    explicit NativeTest(std::string description = {}) : DdcTest(10.0, std::move(description)) {}
    ~NativeTest() override
    {
        api_.reset();
        DriverFactory::ClearDriversSet();
    }

    VMK::SDKNativeDrv& makeBackEnd()
    {
        testing::internal::CaptureStdout();
        api_ = std::make_unique<VMK::SDKNativeDrv>(&product());
        progress_ = testing::internal::GetCapturedStdout();
        return *api_;
    }
    VMK::SDKNativeDrv& api() { return *api_; }
    void reenumerate()
    {
        testing::internal::CaptureStdout();
        EXPECT_TRUE(api_->reenumerate());
        progress_ = testing::internal::GetCapturedStdout();
    }

    std::pair<int32_t, int32_t> keyOf(int display)
    {
        VMK::DisplayInfo record;
        EXPECT_TRUE(displays().getDisplayInfo(static_cast<DWORD>(display), record));
        return {record.backendKey.low, record.backendKey.high};
    }

    // The "Capabilities" text below the key of HKEY_CURRENT_USER; "<none>" without one.
    static std::string stored(const std::string& path)
    {
        ScopedRegKey key;
        std::string text = "<none>";
        if (key.Open(HKEY_CURRENT_USER, path.c_str(), KEY_READ) == ERROR_SUCCESS)
            ReadRegistryText(key.get(), "Capabilities", text);
        return text;
    }

    size_t requestsOf(const std::string& monitor, uint8_t opcode)
    {
        size_t count = 0;
        for (const test::Request& request : requests(monitor))
            count += request.opcode == opcode ? 1 : 0;
        return count;
    }

    std::wstring capabilitiesOf(int display)
    {
        std::wstring text = L"<untouched>";
        api().getCapabilityString(display, text);
        return text;
    }

    // The Dell sending a string of over 1200 characters, as long as those earlier versions cut,
    // that lists code 14 again and again and ends in `end`.
    std::string dellSendsLongString(const std::string& end)
    {
        std::string text = "(prot(monitor)type(LCD)model(P2414H)vcp(10 12 ";
        while (text.size() < 1200)
            text += "14(01 02 03 04 05 06 07 08) ";
        text += end;
        sim::DdcCiDescription description;
        description.capabilities = text;
        description.features[0xDF].code = 0xDF;
        description.features[0xDF].current = 0x0201;
        description.features[0xDF].maximum = 0xFFFF;
        machine().component<sim::DdcCiMonitors>().attach("dell-s2817q", description);
        return text;
    }

    sim::DdcCiResponder& side(const std::string& monitor)
    {
        return *machine().component<sim::DdcCiMonitors>().responder(monitor);
    }

    static std::wstring wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

    std::string progress_;

private:
    std::unique_ptr<VMK::SDKNativeDrv> api_;
};

TEST_F(NativeTest, EnumerationWrapsEachSdkDisplayAndStoresItsKeyInTheDisplayRecord)
{
    VMK::SDKNativeDrv& backEnd = makeBackEnd();
    EXPECT_TRUE(backEnd.isReady());
    EXPECT_EQ(keyOf(kDell), std::make_pair(kDell, static_cast<int32_t>(kDriverGeneric)));
    EXPECT_EQ(keyOf(kAoc), std::make_pair(kAoc, static_cast<int32_t>(kDriverGeneric)));
    EXPECT_EQ(VMK::SDKNativeDrv::wrapperKey(kAoc, kDriverGeneric), 0x0000001000010002ull);
    // Only the monitor that speaks DDC/CI gets a capabilities step.
    EXPECT_NE(progress_.find("Successfully created 2 display objects.\nDEL40EE\nAOC2270\n\n"), std::string::npos)
        << progress_;
    EXPECT_NE(progress_.find("Parsing cap string, Display DEL40EE\n"), std::string::npos);
    EXPECT_EQ(progress_.find("Display AOC2270"), std::string::npos);
}

TEST_F(NativeTest, VcpRequestsReachTheMonitorsTableAndRestFiftyMsEach)
{
    makeBackEnd();
    bus("dell-s2817q").clearLog();
    ASSERT_TRUE(api().setVcp(kDell, 0x10, 40));
    EXPECT_EQ(side("dell-s2817q").feature(0x10)->current, 40);
    int type = 7, maximum = 0, current = 0;
    ASSERT_TRUE(api().getVcp(kDell, 0x10, &type, &maximum, &current));
    EXPECT_EQ(type, 0);
    EXPECT_EQ(maximum, 100);
    EXPECT_EQ(current, 40);
    ASSERT_TRUE(api().setVcp(kDell, 0x12, 20));
    EXPECT_EQ(side("dell-s2817q").feature(0x12)->current, 20);

    // Each request waits for the one before: the API's rest after it, then the back end's.
    std::vector<test::Request> sent;
    for (const test::Request& request : requests("dell-s2817q"))
        if (request.opcode == kSetVcp || request.opcode == kGetVcp)
            sent.push_back(request);
    ASSERT_EQ(sent.size(), 3u);
    for (size_t i = 1; i < sent.size(); ++i)
        EXPECT_GE(sent[i].timeMs - sent[i - 1].timeMs, kMonitorConfigurationRestMs + kBackEndRestMs) << i;

    // A display the SDK does not know: false after the rest, outputs as they were.
    uint64_t before = clock().nowMs();
    EXPECT_FALSE(api().setVcp(0x10003, 0x10, 40));
    EXPECT_GE(clock().nowMs() - before, kBackEndRestMs);
    type = maximum = current = 7;
    EXPECT_FALSE(api().getVcp(0x10003, 0x10, &type, &maximum, &current));
    EXPECT_EQ(type + maximum + current, 21);
}

// Brought in for the AOC alone, the back end asks the Dell nothing; given the Dell afterwards, it
// asks it once whether it speaks DDC/CI, when given, and not again at its requests.
TEST_F(NativeTest, ADisplayGivenAfterTheEnumerationIsAskedForItsVersionOnceWhenGiven)
{
    std::set<int> served = {kAoc};
    testing::internal::CaptureStdout();
    VMK::SDKNativeDrv backEnd(&product(), [&served](int display) { return served.count(display) > 0; });
    testing::internal::GetCapturedStdout();
    bus("dell-s2817q").clearLog();
    const auto versionRequests = [this] {
        size_t count = 0;
        for (const test::Request& request : requests("dell-s2817q"))
            count += request.opcode == kGetVcp && !request.data.empty() && request.data[0] == 0xDF ? 1 : 0;
        return count;
    };
    ASSERT_TRUE(backEnd.reenumerate());
    EXPECT_EQ(versionRequests(), 0u);

    served.insert(kDell);
    backEnd.detectDdc(kDell);
    EXPECT_EQ(versionRequests(), 1u);
    int type = 0, maximum = 0, current = 0;
    ASSERT_TRUE(backEnd.getVcp(kDell, 0x10, &type, &maximum, &current));
    EXPECT_EQ(current, 75);
    EXPECT_EQ(versionRequests(), 1u);
}

TEST_F(NativeTest, CapabilitiesAreReadOverDdcCiOnceAndThenLoadedFromTheRegistry)
{
    const std::string sent = side("dell-s2817q").capabilities();
    makeBackEnd();
    EXPECT_GT(requestsOf("dell-s2817q", kCapabilitiesRequest), 0u);
    EXPECT_EQ(stored(kDellKey), sent);
    EXPECT_EQ(capabilitiesOf(kDell), wide(sent));
    EXPECT_EQ(capabilitiesOf(0x10003), L"<untouched>");

    bus("dell-s2817q").clearLog();
    reenumerate();
    EXPECT_NE(progress_.find("Retrieving parsed cap string, Display DEL40EE\n"), std::string::npos) << progress_;
    EXPECT_EQ(capabilitiesOf(kDell), wide(sent));
    EXPECT_EQ(requestsOf("dell-s2817q", kCapabilitiesRequest), 0u);
    EXPECT_TRUE(api().loadCapabilities(kDell));
    EXPECT_FALSE(api().loadCapabilities(kAoc));

    // An empty value counts as missing: read again and stored again.
    ScopedRegKey key;
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, kDellKey, KEY_WRITE), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key.get(), "Capabilities", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1),
              ERROR_SUCCESS);
    reenumerate();
    EXPECT_NE(progress_.find("Parsing cap string, Display DEL40EE\n"), std::string::npos);
    EXPECT_GT(requestsOf("dell-s2817q", kCapabilitiesRequest), 0u);
    EXPECT_EQ(stored(kDellKey), sent);
}

TEST_F(NativeTest, AStoredStringAnEarlierVersionCutIsReadAgainAndReplaced)
{
    const std::string whole = dellSendsLongString("DC(00 02 03 05) DF)mccs_ver(2.1))");
    ScopedRegKey key;
    ASSERT_EQ(key.Create(HKEY_CURRENT_USER, kDellKey, KEY_WRITE), ERROR_SUCCESS);
    const std::string cut = whole.substr(0, 1023);
    ASSERT_EQ(RegSetValueExA(key.get(), "Capabilities", 0, REG_SZ, reinterpret_cast<const BYTE*>(cut.c_str()),
                             static_cast<DWORD>(cut.size() + 1)),
              ERROR_SUCCESS);

    makeBackEnd();
    EXPECT_NE(progress_.find("Parsing cap string, Display DEL40EE\n"), std::string::npos) << progress_;
    EXPECT_EQ(stored(kDellKey), whole);
    EXPECT_EQ(capabilitiesOf(kDell), wide(whole));

    // Stored whole, it is loaded from then on.
    bus("dell-s2817q").clearLog();
    reenumerate();
    EXPECT_NE(progress_.find("Retrieving parsed cap string, Display DEL40EE\n"), std::string::npos) << progress_;
    EXPECT_EQ(requestsOf("dell-s2817q", kCapabilitiesRequest), 0u);
    EXPECT_EQ(capabilitiesOf(kDell), wide(whole));
}

TEST_F(NativeTest, AStoredLongStringWhoseVcpListClosesIsLoadedWhateverItsOtherParentheses)
{
    // As long as the strings earlier versions cut, but with its list closed: the outermost ")"
    // is missing, as some firmware sends it. It is whole, and not read from the monitor again.
    const std::string sent = dellSendsLongString("DC(00 02 03 05) DF)mccs_ver(2.1)");
    makeBackEnd();
    EXPECT_EQ(stored(kDellKey), sent);

    bus("dell-s2817q").clearLog();
    reenumerate();
    EXPECT_NE(progress_.find("Retrieving parsed cap string, Display DEL40EE\n"), std::string::npos) << progress_;
    EXPECT_EQ(requestsOf("dell-s2817q", kCapabilitiesRequest), 0u);
    EXPECT_EQ(capabilitiesOf(kDell), wide(sent));
}

// A string that stops before its VCP list closes, however short, has lost codes: it is not
// kept, and the monitor is asked again at the next enumeration; one kept by this version before
// is read again at once. The whole string is kept once the monitor sends it.
TEST_F(NativeTest, AStringWhoseVcpListStopsOpenIsNotKeptAndIsReadAgain)
{
    const std::string whole = side("dell-s2817q").capabilities();
    const std::string cut = whole.substr(0, whole.find("vcp(") + 10);
    sim::DdcCiFaults cutShort;
    cutShort.capabilitiesTruncatedAt = cut.size();
    side("dell-s2817q").setFaults(cutShort);
    makeBackEnd();
    EXPECT_EQ(capabilitiesOf(kDell), wide(cut));
    EXPECT_EQ(stored(kDellKey), "<none>");

    side("dell-s2817q").setFaults({});
    bus("dell-s2817q").clearLog();
    reenumerate();
    EXPECT_GT(requestsOf("dell-s2817q", kCapabilitiesRequest), 0u) << progress_;
    EXPECT_EQ(capabilitiesOf(kDell), wide(whole));
    EXPECT_EQ(stored(kDellKey), whole);

    ScopedRegKey key;
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, kDellKey, KEY_WRITE), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key.get(), "Capabilities", 0, REG_SZ, reinterpret_cast<const BYTE*>(cut.c_str()),
                             static_cast<DWORD>(cut.size() + 1)),
              ERROR_SUCCESS);
    bus("dell-s2817q").clearLog();
    reenumerate();
    EXPECT_GT(requestsOf("dell-s2817q", kCapabilitiesRequest), 0u) << progress_;
    EXPECT_EQ(capabilitiesOf(kDell), wide(whole));
    EXPECT_EQ(stored(kDellKey), whole);
}

TEST_F(NativeTest, DriverInfoIsTheGenericDriversUntouchedRecordForAnyDisplay)
{
    makeBackEnd();
    for (int display : {kDell, kAoc, 0x7777}) {
        sDriverInfo info;
        std::memset(&info, 0x5A, sizeof info);
        ASSERT_TRUE(api().getDriverInfo(display, &info)) << display;
        // The generic driver fills nothing: the caller gets the back end's zeroed record.
        const sDriverInfo zero{};
        EXPECT_EQ(std::memcmp(&info, &zero, sizeof info), 0) << display;
    }
    EXPECT_FALSE(api().getDriverInfo(kDell, nullptr));
}

class TwinDeskTest : public NativeTest {
protected:
    TwinDeskTest() : NativeTest(twinDeskDescription()) {}
};

TEST_F(TwinDeskTest, IdenticalMonitorsBindInOrderAndEachIsReachable)
{
    makeBackEnd();
    EXPECT_EQ(keyOf(kLeft), std::make_pair(kLeft, static_cast<int32_t>(kDriverGeneric)));
    EXPECT_EQ(keyOf(kRight), std::make_pair(kRight, static_cast<int32_t>(kDriverGeneric)));

    int type = 0, maximum = 0, current = 0;
    ASSERT_TRUE(api().getVcp(kLeft, 0x10, &type, &maximum, &current));
    EXPECT_EQ(current, 30);
    ASSERT_TRUE(api().getVcp(kRight, 0x10, &type, &maximum, &current));
    EXPECT_EQ(current, 60);
    ASSERT_TRUE(api().setVcp(kRight, 0x10, 45));
    EXPECT_EQ(side("right").feature(0x10)->current, 45);
    EXPECT_EQ(side("left").feature(0x10)->current, 30);

    // One model without a serial: one key, read from the first monitor, loaded for the second.
    EXPECT_EQ(stored("Software\\Vellmark\\SDK\\AOC2701"), kTwinCapabilities);
    EXPECT_GT(requestsOf("left", kCapabilitiesRequest), 0u);
    EXPECT_EQ(requestsOf("right", kCapabilitiesRequest), 0u);
    EXPECT_EQ(capabilitiesOf(kRight), wide(kTwinCapabilities));

    // Records that lost their keys find their wrappers again by EDID, in the same order.
    displays().setBackendKey(kLeft, 0, 0);
    displays().setBackendKey(kRight, 0, 0);
    ASSERT_TRUE(api().getVcp(kRight, 0x10, &type, &maximum, &current));
    EXPECT_EQ(current, 45);
    EXPECT_EQ(keyOf(kRight), std::make_pair(kRight, static_cast<int32_t>(kDriverGeneric)));
    ASSERT_TRUE(api().getVcp(kLeft, 0x10, &type, &maximum, &current));
    EXPECT_EQ(current, 30);
}

class BackslashSerialTest : public NativeTest {
protected:
    BackslashSerialTest() : NativeTest(backslashSerialDescription()) {}
};

TEST_F(BackslashSerialTest, AMonitorsTextNeverOpensADeeperKey)
{
    makeBackEnd();
    EXPECT_EQ(stored("Software\\Vellmark\\SDK\\DEL40EE\\J42_MC77"), "(prot(monitor)model(P2414H)vcp(10 DF)mccs_ver(2.1))");
    ScopedRegKey deeper;
    EXPECT_NE(deeper.Open(HKEY_CURRENT_USER, "Software\\Vellmark\\SDK\\DEL40EE\\J42", KEY_READ), ERROR_SUCCESS);
}

TEST(SdkCapabilitiesKeyTest, EachEdidTextIsOneSafeComponent)
{
    const struct {
        const char* pnpId;
        const char* monitorName;
        const char* path;
    } cases[] = {
        {"DEL40EE", "J42MC774133I", "Software\\Vellmark\\SDK\\DEL40EE\\J42MC774133I"},
        {"DEL40EE", "A\\B/C:D", "Software\\Vellmark\\SDK\\DEL40EE\\A_B_C_D"},
        {"AOC2701", "", "Software\\Vellmark\\SDK\\AOC2701"},
        {"X\\Y", "..", "Software\\Vellmark\\SDK\\X_Y\\__"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VMK::sdkCapabilitiesKeyPath(c.pnpId, c.monitorName), c.path);
}

// Scripted SDK displays in the generic driver's place.
class ScriptedNativeTest : public NativeTest {
protected:
    ScriptedNativeTest() { DriverFactory::SetDriverFor("gpudriver", &driver_); }

    std::shared_ptr<test::ScriptedSdkDisplay> add(int driverType)
    {
        auto display = std::make_shared<test::ScriptedSdkDisplay>(driverType, test::edidBytes("021_Dell_DEL40EE"));
        driver_.displays.push_back(display);
        return display;
    }

private:
    test::ScriptedSdkDriver driver_;
};

TEST_F(ScriptedNativeTest, ABridgeDisplayIsSkippedAndLongCapabilitiesComeWhole)
{
    add(kDriverUsbI2cBridge);
    add(kDriverGeneric)->capabilities = std::string(3000, 'c');
    makeBackEnd();
    EXPECT_NE(progress_.find("Display of driver type 8 has no wrapper; skipped.\n"), std::string::npos) << progress_;
    EXPECT_EQ(keyOf(kDell), std::make_pair(kDell, static_cast<int32_t>(kDriverGeneric)));
    EXPECT_EQ(capabilitiesOf(kDell), std::wstring(3000, L'c'));
}

class NvidiaNativeTest : public NativeTest {
protected:
    NvidiaNativeTest() : NativeTest(test::nvidiaMachineDescription({})) {}

    // Requests for the first segment of the monitor's capabilities string.
    size_t firstSegmentRequests(const std::string& monitor)
    {
        size_t count = 0;
        for (const test::Request& request : requests(monitor))
            count += request.opcode == kCapabilitiesRequest && request.data == std::vector<uint8_t>{0, 0};
        return count;
    }
};

TEST_F(NvidiaNativeTest, AStringThatNeverReadsCostsOneReadAndIsThenRemembered)
{
    sim::DdcCiFaults faults;
    faults.capabilitiesUnanswered = true;
    side("dell").setFaults(faults);
    makeBackEnd();
    const size_t enumerationCost = firstSegmentRequests("dell");
    EXPECT_GT(enumerationCost, 0u);
    int type = 0, maximum = 0, current = 0;
    EXPECT_TRUE(api().getVcp(kDell, 0x10, &type, &maximum, &current)); // its values read fine
    EXPECT_EQ(current, 75);

    // Later enumerations do not ask the monitor again...
    bus("dell").clearLog();
    reenumerate();
    reenumerate();
    EXPECT_NE(progress_.find("could not be read before; not asked again"), std::string::npos) << progress_;
    EXPECT_EQ(firstSegmentRequests("dell"), 0u);
    // ...until a client asks for the string: one read, as the first enumeration made.
    EXPECT_EQ(capabilitiesOf(kDell), L"<untouched>");
    EXPECT_EQ(firstSegmentRequests("dell"), enumerationCost);
    EXPECT_EQ(capabilitiesOf(kDell), L"<untouched>");
    EXPECT_EQ(firstSegmentRequests("dell"), enumerationCost);
}

} // namespace
