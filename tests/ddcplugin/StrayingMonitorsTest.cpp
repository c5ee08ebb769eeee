// Monitors that stray from the DDC/CI and MCCS standards the way real ones do, and what the
// DDC/CI plug-in of the program makes of each: each speaks DDC/CI, with the version it names.
#include "DdcPluginFixture.h"

#include "support/TestEdids.h"

#include <IDisplay.h>
#include <IStorage.h>

#include <list>

namespace {

constexpr const char* kCapabilities = "(prot(monitor)type(LCD)model(X)vcp(10 12 14(05 08 0B) DF)mccs_ver(2.1))";

// A monitor with brightness at 75 that strays as its <ddcci> and <capabilities> attributes say.
std::string strayingMonitor(const char* id, const char* edid, const char* ddcci, const char* capabilities = "",
                            const char* text = kCapabilities)
{
    return std::string(R"(<monitor id=")") + id + R"("><edid>)" + test::edidHex(edid) + R"(</edid><ddcci )" + ddcci +
           R"(><capabilities )" + capabilities + ">" + text +
           R"(</capabilities><vcp code="10" max="100" current="75"/></ddcci></monitor>)";
}

// Two adapters of three sources; each monitor answers DDC/CI but strays in one way.
std::string strayingDeskDescription()
{
    return R"(<machine name="straying-desk"><displays><adapter name="NVIDIA GeForce RTX 3060" sources="3">)" +
           strayingMonitor("version-max-0", "004_Dell_DELA07B", R"(vcp-version="2.1" vcp-version-max="0")") +
           strayingMonitor("version-unlisted", "007_Samsung_SAM0C18", R"(vcp-version="2.1")", "",
                           "(prot(monitor)type(LCD)model(X)vcp(10 12 14(05 08 0B))mccs_ver(2.1))") +
           strayingMonitor("no-version", "008_Acer_ACR054F", "") +
           R"(</adapter><adapter name="AMD Radeon RX 6600" sources="3">)" +
           strayingMonitor("no-version-silent", "009_Iiyama_IVM5601", R"(unsupported-code="no-reply")") +
           strayingMonitor("null-end", "022_NEC_NEC65F2", R"(vcp-version="2.1")", R"(end="null-message")") +
           strayingMonitor("trailing-nul", "000_Philips_PHLC107", R"(vcp-version="2.1")", R"(trailing-nul="true")") +
           "</adapter></displays></machine>";
}

class StrayingMonitorsTest : public test::DdcPluginTest {
protected:
    StrayingMonitorsTest() : DdcPluginTest(strayingDeskDescription())
    {
        // Stepped: the enumeration's reads of the monitors, and of those that never answer, pass at once.
        clock().setStepped(true);
        startProduct();
    }
};

TEST_F(StrayingMonitorsTest, AMonitorThatAnswersAtAllAndTellsItsCapabilitiesSpeaksDdcCi)
{
    struct Case {
        const char* monitor;
        int display;
        int version; // as VCP 0xDF answers it through the plug-in
    };
    const Case cases[] = {
        // Windows refuses a Get VCP reply whose current value exceeds its maximum, so the
        // version 0x0201 with the maximum 0 never reads: the capabilities name it.
        {"version-max-0", 0x10001, 0x0201},
        // The version answers, though the capabilities do not list it.
        {"version-unlisted", 0x10002, 0x0201},
        // No version at all, answered as unsupported or not at all: the capabilities name it.
        {"no-version", 0x10003, 0x0201},
        {"no-version-silent", 0x10004, 0x0201},
        // A string ended by the null message is read whole.
        {"null-end", 0x10005, 0x0201},
        // The zero byte at the end of the string is not part of it.
        {"trailing-nul", 0x10006, 0x0201},
    };
    EXPECT_EQ(plugin().channelDisplays(), (std::list<int>{0x10001, 0x10002, 0x10003, 0x10004, 0x10005, 0x10006}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.monitor);
        EXPECT_TRUE(plugin().hasChannel(c.display));
        int type = 0, maximum = 0, current = 0;
        EXPECT_TRUE(ddc().getVcpSync(c.display, 0x10, type, maximum, current));
        EXPECT_EQ(current, 75);
        EXPECT_TRUE(ddc().getVcpSync(c.display, 0xDF, type, maximum, current));
        EXPECT_EQ(current, c.version);
    }
}

TEST_F(StrayingMonitorsTest, ACapabilitiesStringWithATrailingZeroIsReadAndStoredWithoutIt)
{
    constexpr int kTrailingNul = 0x10006;
    std::list<int> values;
    ASSERT_TRUE(ddc().getVcpValues(kTrailingNul, 0x14, values));
    EXPECT_EQ(values, (std::list<int>{5, 8, 0x0B}));
    std::wstring model;
    ASSERT_TRUE(ddc().getCapabilityModel(kTrailingNul, model));
    EXPECT_EQ(model, L"X");

    auto* displays = dynamic_cast<VMK::IDisplay*>(product().getPlugin(VMK::kDisplaysPluginId));
    ASSERT_NE(displays, nullptr);
    VMK::DisplayInfo record;
    ASSERT_TRUE(displays->getDisplayInfo(kTrailingNul, record));
    std::wstring uid, stored;
    displays->getUid(record, uid);
    ASSERT_TRUE(dynamic_cast<VMK::IStorage&>(product()).getString(
        VMK::IStorage::kUserScope, L"capstring", stored, (uid + L"-" + std::to_wstring(record.videoInput)).c_str()));
    EXPECT_EQ(stored, std::wstring(kCapabilities, kCapabilities + std::char_traits<char>::length(kCapabilities)));
}

} // namespace
