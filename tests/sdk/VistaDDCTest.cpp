// The map from display sources to physical monitors on a machine with a mirroring driver before
// the graphics card and a clone: the Dell on \\.\DISPLAY2 shows its picture on the AOC too, the
// HP on \\.\DISPLAY3 extends the desktop.
#include "support/MachineTest.h"
#include "support/TestEdids.h"

#include <VistaDDC.h>

#include <string>

namespace {

std::string mirrorAndCloneMachine()
{
    return R"(<machine name="sdk-vista">
<displays>
  <adapter name="Remote Mirror Driver" mirroring="true" sources="1"/>
  <adapter name="NVIDIA GeForce RTX 3060" vendor-id="10de" device-id="2504" sources="3">
    <monitor id="dell" output="displayport" mode="1920x1080@60">
      <edid>)" + test::edidHex("021_Dell_DEL40EE") + R"(</edid>
      <modes>1920x1080@60</modes>
    </monitor>
    <monitor id="aoc" output="hdmi" clone-of="dell">
      <edid>)" + test::edidHex("055_AOC_AOC2270") + R"(</edid>
      <modes>1920x1080@60</modes>
    </monitor>
    <monitor id="hp" output="dvi" mode="1280x1024@60">
      <edid>)" + test::edidHex("020_HP_HWP2683") + R"(</edid>
      <modes>1280x1024@60</modes>
    </monitor>
  </adapter>
</displays></machine>)";
}

class VistaDDCTest : public test::MachineTest {
protected:
    VistaDDCTest() : MachineTest(kFast, mirrorAndCloneMachine()) {}
};

TEST_F(VistaDDCTest, EachSourceKeepsItsFirstMonitorAndTheMirrorNone)
{
    VistaDDC map;
    ASSERT_EQ(map.Enumerate(), 1);
    EXPECT_EQ(map.OutputCount(), 2u);
    EXPECT_EQ(map.MonitorDeviceName("\\\\.\\DISPLAY1"), ""); // the mirroring driver's source
    EXPECT_EQ(map.MonitorDeviceName("\\\\.\\DISPLAY2"), "\\\\.\\DISPLAY2\\Monitor0");
    EXPECT_EQ(map.MonitorDeviceName("\\\\.\\DISPLAY3"), "\\\\.\\DISPLAY3\\Monitor0");
    EXPECT_EQ(map.PhysicalMonitor("\\\\.\\DISPLAY1"), nullptr);
    const HANDLE clone = map.PhysicalMonitor("\\\\.\\DISPLAY2");
    const HANDLE extended = map.PhysicalMonitor("\\\\.\\DISPLAY3");
    EXPECT_NE(clone, nullptr);
    EXPECT_NE(extended, nullptr);
    EXPECT_NE(clone, extended);
    EXPECT_EQ(map.PhysicalMonitor("\\\\.\\DISPLAY4"), nullptr);
}

class NoMonitorsTest : public test::MachineTest {
protected:
    NoMonitorsTest() : MachineTest(1.0, R"(<machine name="sdk-headless"/>)") {}
};

TEST_F(NoMonitorsTest, NothingToFindLeavesTheMapUnenumerated)
{
    VistaDDC map;
    EXPECT_EQ(map.Enumerate(), 0);
    EXPECT_EQ(map.IsEnumerated(), 0);
    EXPECT_EQ(map.PhysicalMonitor("\\\\.\\DISPLAY1"), nullptr);
    EXPECT_FALSE(map.IsDDCSupported("\\\\.\\DISPLAY1"));
}

} // namespace
