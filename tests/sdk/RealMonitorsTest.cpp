// The machine descriptions shipped beside the default one, with monitors that behave as real
// ones do (a 1.2 KiB capabilities string, a string ended by the null message, a monitor that
// needs 60 ms before it replies, one that corrupts one reply in three): through every path the
// display SDK and Windows offer, each monitor's whole string and its values are read.
#include "support/MachineTest.h"

#include <Caching.h>
#include <LowLevelMonitorConfiguration.h>
#include <VMKDisplaySystem.h>

#include <sim/ddcci/DdcCiMonitors.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string shippedMachine(const std::string& name)
{
    std::ifstream file(std::string(MONOVUE_MACHINES_DIR) + "/" + name + ".xml");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The monitors of the shipped descriptions, by the PnP id of their EDIDs.
const std::map<std::string, std::string> kMonitorOfPnpId = {
    {"DELA07B", "long-caps"}, {"NEC65F2", "null-end"}, {"VSCD239", "slow"}, {"SAM0C18", "poor-link"}};

struct Path {
    const char* machine;
    int driverType; // of the SDK's displays
};

class RealMonitorsTest : public test::MachineTest, public testing::WithParamInterface<Path> {
protected:
    // Stepped, so that the monitors' slow replies are not late for a loaded host's sake.
    RealMonitorsTest() : MachineTest(kFast, shippedMachine(GetParam().machine)) { clock().setStepped(true); }
    ~RealMonitorsTest() override
    {
        if (system_)
            system_->Release();
    }

    sim::DdcCiResponder& side(const std::string& monitor)
    {
        return *machine().component<sim::DdcCiMonitors>().responder(monitor);
    }
    // The string as the monitor sends it, without a trailing zero byte.
    std::string sent(const std::string& monitor) { return side(monitor).capabilities(); }

    CVMKDisplaySystem* system_ = nullptr;
};

TEST_P(RealMonitorsTest, EveryMonitorsWholeStringAndValuesAreRead)
{
    system_ = new CVMKDisplaySystem;
    g_displaySystem = system_;
    system_->Initialize("SDK");
    ASSERT_TRUE(system_->EnumerateDisplays(0));

    std::set<std::string> seen;
    for (VMKSDK::IDisplay* display = system_->GetFirstDisplay(); display; display = system_->GetNextDisplay()) {
        char pnpId[64] = {};
        ASSERT_TRUE(display->GetPnPId(pnpId));
        const auto found = kMonitorOfPnpId.find(pnpId);
        ASSERT_NE(found, kMonitorOfPnpId.end()) << pnpId;
        const std::string& monitor = found->second;
        SCOPED_TRACE(monitor);
        seen.insert(monitor);
        EXPECT_EQ(display->GetDriverType(), GetParam().driverType);

        // As the SDK's clients do, the monitor is probed for DDC/CI first.
        ASSERT_NE(display->DetectDDC(), 0);
        std::string text(16384, '#');
        int length = static_cast<int>(text.size());
        ASSERT_TRUE(display->GetCapString(text.data(), &length));
        EXPECT_EQ(std::string(text.c_str()), sent(monitor));
        // The brand's display mode is listed after the first 1024 characters of the long string.
        if (monitor == "long-caps")
            EXPECT_TRUE(display->CapsIsCapSupported(0xDC));
        EXPECT_TRUE(display->CapsIsCapSupported(0x10));

        int type = 7, maximum = 0, current = 0;
        ASSERT_TRUE(display->GetVCP(0x10, &type, &maximum, &current));
        EXPECT_EQ(current, side(monitor).feature(0x10)->current);
        EXPECT_EQ(maximum, 100);
    }
    EXPECT_EQ(seen.size(), 4u);
}

INSTANTIATE_TEST_SUITE_P(Paths, RealMonitorsTest,
                         testing::Values(Path{"real-monitors", kDriverGeneric}, Path{"real-monitors-nvidia", kDriverNvidia},
                                         Path{"real-monitors-amd", kDriverAmd},
                                         Path{"real-monitors-intel-cui", kDriverIntelCui},
                                         Path{"real-monitors-intel-control", kDriverIntelControlLibrary}),
                         [](const testing::TestParamInfo<Path>& info) {
                             std::string name = info.param.machine;
                             for (char& c : name)
                                 if (c == '-')
                                     c = '_';
                             return name;
                         });

class WindowsMonitorApiTest : public test::MachineTest {
protected:
    WindowsMonitorApiTest() : MachineTest(kFast, shippedMachine("real-monitors")) {}
};

BOOL CALLBACK collectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM context)
{
    reinterpret_cast<std::vector<HMONITOR>*>(context)->push_back(monitor);
    return TRUE;
}

TEST_F(WindowsMonitorApiTest, EveryMonitorsWholeStringAndValuesAreRead)
{
    std::vector<HMONITOR> monitors;
    ASSERT_TRUE(EnumDisplayMonitors(nullptr, nullptr, collectMonitor, reinterpret_cast<LPARAM>(&monitors)));
    std::multiset<std::string> read;
    std::multiset<DWORD> brightness;
    for (HMONITOR monitor : monitors) {
        DWORD count = 0;
        ASSERT_TRUE(GetNumberOfPhysicalMonitorsFromHMONITOR(monitor, &count));
        std::vector<PHYSICAL_MONITOR> physical(count);
        ASSERT_TRUE(GetPhysicalMonitorsFromHMONITOR(monitor, count, physical.data()));
        for (const PHYSICAL_MONITOR& one : physical) {
            DWORD length = 0;
            ASSERT_TRUE(GetCapabilitiesStringLength(one.hPhysicalMonitor, &length));
            std::string text(length, '\0');
            ASSERT_TRUE(CapabilitiesRequestAndCapabilitiesReply(one.hPhysicalMonitor, text.data(), length));
            read.insert(text.c_str());
            MC_VCP_CODE_TYPE type = MC_MOMENTARY;
            DWORD current = 0, maximum = 0;
            ASSERT_TRUE(GetVCPFeatureAndVCPFeatureReply(one.hPhysicalMonitor, 0x10, &type, &current, &maximum));
            brightness.insert(current);
        }
        DestroyPhysicalMonitors(count, physical.data());
    }
    std::multiset<std::string> sent;
    std::multiset<DWORD> values;
    for (const auto& [pnpId, monitor] : kMonitorOfPnpId) {
        const sim::DdcCiResponder& side = *machine().component<sim::DdcCiMonitors>().responder(monitor);
        sent.insert(side.capabilities());
        values.insert(side.feature(0x10)->current);
    }
    EXPECT_EQ(read, sent);
    EXPECT_EQ(brightness, values);
}

} // namespace
