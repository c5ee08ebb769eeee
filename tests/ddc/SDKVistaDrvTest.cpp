// The monitor-configuration back end over the default machine: the Dell speaks DDC/CI, the
// AOC does not; both are on adapter 1's first two sources.
#include "DdcMachine.h"


#include <sim/Displays.h>
#include <sim/ddcci/DdcCiMonitors.h>

#include <pugixml.hpp>

#include <cstring>

namespace {

constexpr int kDell = 0x10001;
constexpr int kAoc = 0x10002;

class VistaTest : public test::DdcTest {
protected:
    // Slow enough that a missing 80 ms rest stands out on a loaded host.
    VistaTest() : DdcTest(2.0, {}) {}

    VMK::ISdkAPI& api() { return *VMK::currentSdkApi(); }

};

TEST_F(VistaTest, AReadTellsWhatTheMonitorAnswered)
{
    installVistaBackEnd();
    EXPECT_TRUE(api().isReady());
    // The enumeration itself asks no monitor anything.
    EXPECT_TRUE(requests("dell-s2817q").empty());
    EXPECT_TRUE(requests("aoc-2270w").empty());

    auto answer = [this](int display, int code) {
        int type = 0, maximum = 0, current = 0;
        return api().readVcp(display, code, &type, &maximum, &current);
    };
    auto monitorWith = [this](const char* ddcci) {
        pugi::xml_document document;
        EXPECT_TRUE(document.load_string(ddcci));
        machine().component<sim::DdcCiMonitors>().attach("dell-s2817q",
                                                         sim::DdcCiDescription::parse(document.document_element()));
    };
    EXPECT_EQ(answer(kDell, 0x10), VMK::VcpAnswer::Value);
    EXPECT_EQ(answer(kDell, 0x87), VMK::VcpAnswer::Unsupported);
    EXPECT_EQ(answer(kAoc, 0x10), VMK::VcpAnswer::Absent);
    EXPECT_EQ(answer(0x10009, 0x10), VMK::VcpAnswer::Absent); // no such display
    monitorWith(R"(<ddcci vcp-version="2.1" vcp-version-max="0" unsupported-code="no-reply"/>)");
    EXPECT_EQ(answer(kDell, 0xDF), VMK::VcpAnswer::AboveMaximum);
    EXPECT_EQ(answer(kDell, 0x87), VMK::VcpAnswer::NoReply);
    // Firmware slower than Windows' read sends the null message: busy, not absent.
    monitorWith(R"(<ddcci vcp-version="2.1" early-read="null-message"><timing get-vcp-ms="300"/></ddcci>)");
    EXPECT_EQ(answer(kDell, 0xDF), VMK::VcpAnswer::Busy);
}

TEST_F(VistaTest, ReadsWritesAndCapabilitiesGoToTheDisplaysPhysicalMonitorAndRestAfterwards)
{
    installVistaBackEnd();
    int type = 7, maximum = 0, current = 0;
    uint64_t before = clock().nowMs();
    ASSERT_TRUE(api().getVcp(kDell, 0x10, &type, &maximum, &current));
    EXPECT_GE(clock().nowMs() - before, 40u + 80u);
    EXPECT_EQ(type, 0); // never reported by this back end
    EXPECT_EQ(maximum, 100);
    EXPECT_EQ(current, 75);

    before = clock().nowMs();
    EXPECT_TRUE(api().setVcp(kDell, 0x10, 40));
    EXPECT_GE(clock().nowMs() - before, 80u);
    ASSERT_TRUE(api().getVcp(kDell, 0x10, &type, &maximum, &current));
    EXPECT_EQ(current, 40);

    type = maximum = current = 7;
    EXPECT_FALSE(api().getVcp(kAoc, 0x10, &type, &maximum, &current));
    EXPECT_EQ(type, 0);
    EXPECT_EQ(maximum, 0);
    EXPECT_EQ(current, 0);

    std::wstring text = L"untouched";
    ASSERT_TRUE(api().getCapabilityString(kDell, text));
    const std::string sent = machine().component<sim::DdcCiMonitors>().responder("dell-s2817q")->capabilities();
    EXPECT_EQ(text, std::wstring(sent.begin(), sent.end()));
    text = L"untouched";
    EXPECT_FALSE(api().getCapabilityString(kAoc, text));
    EXPECT_EQ(text, L"untouched");

    BYTE bytes[4] = {};
    int length = 4;
    EXPECT_FALSE(api().sendRaw(kDell, bytes, &length));
    EXPECT_FALSE(api().receiveRaw(kDell, bytes, &length));
    EXPECT_FALSE(api().writeI2C(kDell, bytes, &length));
    EXPECT_FALSE(api().readI2C(kDell, bytes, &length));
}

TEST_F(VistaTest, TheMonitorNumberPicksAmongSeveralPhysicalMonitorsOfOneAdapter)
{
    struct Case {
        int display;
        bool answers; // only the Dell answers DDC/CI
    };
    installVistaBackEnd();
    // One physical monitor per adapter: it serves whatever monitor number.
    for (const Case& c : {Case{kDell, true}, Case{0x20001, true}, Case{0x30001, true}, Case{kAoc, false},
                          Case{0x10009, false}}) {
        int type = 0, maximum = 0, current = 0;
        EXPECT_EQ(api().getVcp(c.display, 0x10, &type, &maximum, &current), c.answers) << std::hex << c.display;
    }

    // Cloned, adapter 1 shows both monitors: the monitor number picks, and a number beyond
    // them finds none and fails at once.
    ASSERT_EQ(machine().component<sim::Displays>().showClone(), sim::LayoutError::None);
    ASSERT_TRUE(api().reenumerate());
    // Stepped: "at once" is measured in machine time, whatever a busy host makes of the calls.
    clock().setStepped(true);
    for (const Case& c : {Case{kDell, true}, Case{0x20001, false}, Case{0x30001, false}, Case{0x00001, false}}) {
        int type = 0, maximum = 0, current = 0;
        const uint64_t before = clock().nowMs();
        EXPECT_EQ(api().getVcp(c.display, 0x10, &type, &maximum, &current), c.answers) << std::hex << c.display;
        if (c.display >> 16 == 0 || c.display >> 16 > 2) {
            EXPECT_LT(clock().nowMs() - before, 60u) << std::hex << c.display;
        }
    }
    // Which physical monitor 0x20001 reached: the AOC's bus saw the request.
    bus("aoc-2270w").clearLog();
    int type = 0, maximum = 0, current = 0;
    api().getVcp(0x20001, 0x12, &type, &maximum, &current);
    EXPECT_EQ(test::DdcTest::getVcpOf(requests("aoc-2270w"), 0x12).size(), 1u);
}

TEST_F(VistaTest, TheDriverIsTheMonitorConfigurationApiForAnyDisplay)
{
    installVistaBackEnd();
    for (int display : {kDell, 0x70007, 0}) {
        sDriverInfo info;
        std::memset(&info, 0xAB, sizeof(info));
        info.version = 100;
        ASSERT_TRUE(api().getDriverInfo(display, &info));
        EXPECT_EQ(info.version, 100);
        EXPECT_STREQ(info.apiName, "Vista API");
        EXPECT_EQ(info.ApiCode, 3);
        EXPECT_EQ(info.DriverCaps, 0x623u);
        EXPECT_EQ(info.reserved[0], 0xAB); // left as the caller set it
    }
    EXPECT_FALSE(api().getDriverInfo(kDell, nullptr));
}

} // namespace
