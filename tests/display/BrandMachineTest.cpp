// The machine description shipped for people to try the brand's pages on: booted as a person
// names it, its monitors are the brand's two and another maker's, each reachable over DDC/CI
// with the application key that opens (or keeps closed) its colour modes.
#include "ListedMonitors.h"
#include "support/BrandDesk.h"
#include "support/MachineTest.h"

#include <windows.h>

#include <highlevelmonitorconfigurationapi.h>
#include <lowlevelmonitorconfigurationapi.h>
#include <physicalmonitorenumerationapi.h>

#include <string>
#include <vector>

namespace {

class BrandMachineTest : public test::MachineTest {
protected:
    BrandMachineTest() : MachineTest(kFast, test::brandDesk()) {}
};

BOOL CALLBACK collectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list)
{
    reinterpret_cast<std::vector<HMONITOR>*>(list)->push_back(monitor);
    return TRUE;
}

TEST_F(BrandMachineTest, ItsMonitorsAreTheBrandsTwoAndAnotherMakers)
{
    std::vector<std::wstring> models;
    for (const DISPLAY_DEVICEW& monitor : test::listedMonitors())
        models.push_back(std::wstring(monitor.DeviceID).substr(0, 15));
    EXPECT_EQ(models, (std::vector<std::wstring>{L"MONITOR\\KWZ2701", L"MONITOR\\KWZ3201", L"MONITOR\\AOC2701"}));

    // The application key (VCP C6) of each, in the desktop's order.
    std::vector<HMONITOR> screens;
    EnumDisplayMonitors(nullptr, nullptr, collectMonitor, reinterpret_cast<LPARAM>(&screens));
    std::vector<DWORD> keys;
    for (HMONITOR screen : screens) {
        PHYSICAL_MONITOR physical{};
        ASSERT_TRUE(GetPhysicalMonitorsFromHMONITOR(screen, 1, &physical));
        DWORD current = 0;
        DWORD maximum = 0;
        EXPECT_TRUE(GetVCPFeatureAndVCPFeatureReply(physical.hPhysicalMonitor, 0xC6, nullptr, &current, &maximum));
        keys.push_back(current);
        DestroyPhysicalMonitor(physical.hPhysicalMonitor);
    }
    EXPECT_EQ(keys, (std::vector<DWORD>{0x83, 0x84, 0x00}));
}

} // namespace
