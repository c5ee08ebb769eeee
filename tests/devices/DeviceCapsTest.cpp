// GetDeviceCaps on display device contexts: sizes, depth, refresh rate and DPI from the machine.
#include "support/MachineTest.h"

#include <shellscalingapi.h>
#include <windows.h>

namespace {

// Checks that device contexts made for the described machine's two monitors report each source's
// own values through GetDeviceCaps. The description puts both monitors on one adapter with a
// machine DPI of 144. The side monitor runs at 16 bits and 75 Hz and is turned by 90 degrees.
const char* kTwoDisplays = R"(<machine name="caps">
  <displays dpi="144">
    <adapter name="NVIDIA GeForce RTX 3060" vendor-id="10de" device-id="2504" sources="2">
      <monitor id="wide" mode="3840x2160@60" x="0" y="0"><modes>3840x2160@60 1920x1080@60</modes></monitor>
      <monitor id="side" mode="1920x1080x16@75" orientation="90" x="3840" y="0"><modes>1920x1080x16@75</modes></monitor>
    </adapter>
  </displays>
</machine>)";

class DeviceCapsTest : public test::MachineTest {
protected:
    DeviceCapsTest() : MachineTest(1.0, kTwoDisplays) {}
};

TEST_F(DeviceCapsTest, DisplayContextsReportTheirSourceAndTheMachineDpi)
{
    ASSERT_EQ(SetProcessDpiAwareness(PROCESS_PER_MONITOR_DPI_AWARE), S_OK);
    HDC primary = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    HDC side = CreateDCW(L"DISPLAY", L"\\\\.\\DISPLAY2", nullptr, nullptr);
    ASSERT_NE(primary, nullptr);
    ASSERT_NE(side, nullptr);
    struct Case {
        int index;
        int primary;
        int side;
    };
    // The turn explains the side values: HORZRES 1080 and VERTRES 1920 are its mode's height and
    // width swapped. LOGPIXELSX is 144 on both because a per-monitor-aware process sees the
    // machine's DPI unscaled.
    for (const Case& c : {Case{HORZRES, 3840, 1080}, Case{VERTRES, 2160, 1920}, Case{BITSPIXEL, 32, 16},
                          Case{VREFRESH, 60, 75}, Case{LOGPIXELSX, 144, 144}, Case{TECHNOLOGY, DT_RASDISPLAY, DT_RASDISPLAY}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(GetDeviceCaps(primary, c.index), c.primary);
        EXPECT_EQ(GetDeviceCaps(side, c.index), c.side);
    }
    DeleteDC(side);
    // Once DeleteDC has run, the handle is no longer a device context, so GetDeviceCaps answers 0
    // for it.
    EXPECT_EQ(GetDeviceCaps(side, HORZRES), 0);
    DeleteDC(primary);
}

TEST_F(DeviceCapsTest, ProcessThatIsNotDpiAwareSeesAScaledDesktop)
{
    HDC primary = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(primary, nullptr);
    // Without the awareness call the process sees 96 DPI and a desktop scaled by 144 / 96 = 1.5.
    // HORZRES gives 3840 / 1.5 = 2560, while DESKTOPHORZRES keeps the physical 3840.
    EXPECT_EQ(GetDeviceCaps(primary, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(primary, HORZRES), 2560);
    EXPECT_EQ(GetDeviceCaps(primary, DESKTOPHORZRES), 3840);
    DeleteDC(primary);
}

} // namespace
