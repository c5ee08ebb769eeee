// What changes of the displays raise: plugging, unplugging, new modes, rotation and clone.
#include "LabMachine.h"

#include <windows.h>

#include <chrono>
#include <thread>

namespace {

class DisplayEventsTest : public test::LabMachineTest {};

TEST_F(DisplayEventsTest, PluggingInExtendsTheDesktopAndAnnouncesTheMonitor)
{
    // Taken before plugging, so the change's timestamp must fall between this and the time read
    // afterwards.
    const uint64_t before = clock().nowMs();
    displays().plug(L"spare");
    // One plug records exactly one change, with the settings flagged as changed and the monitor
    // listed as arrived.
    const std::vector<sim::DisplayChange> changes = displays().changes();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_TRUE(changes[0].settingsChanged);
    EXPECT_EQ(changes[0].arrived, std::vector<std::wstring>{L"spare"});
    EXPECT_GE(changes[0].timeMs, before);
    EXPECT_LE(changes[0].timeMs, clock().nowMs());
    // Right of the DELL, on a free NVIDIA source, in its preferred mode.
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    ASSERT_TRUE(EnumDisplaySettingsW(L"\\\\.\\DISPLAY5", ENUM_CURRENT_SETTINGS, &mode));
    // x = 5760 is the right edge of the 5760-wide desktop, and 1280 is the width of the spare
    // monitor's preferred mode.
    EXPECT_EQ(mode.dmPosition.x, 5760);
    EXPECT_EQ(mode.dmPelsWidth, 1280u);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 3);
    // The idle AOC is now listed under the next free source.
    DISPLAY_DEVICEW monitor{};
    monitor.cb = sizeof(monitor);
    ASSERT_TRUE(EnumDisplayDevicesW(L"\\\\.\\DISPLAY6", 0, &monitor, 0));
    // Only the first 15 characters are compared, the monitor prefix and model, since the rest of
    // the device id varies.
    EXPECT_EQ(std::wstring(monitor.DeviceID).substr(0, 15), L"MONITOR\\AOC2270");
}

TEST_F(DisplayEventsTest, UnpluggingThePrimaryMovesTheDesktopToTheRest)
{
    // Each unplug records a change of its own, in the order of the calls.
    displays().unplug(L"benq");
    displays().unplug(L"panel");
    const std::vector<sim::DisplayChange> changes = displays().changes();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].removed, std::vector<std::wstring>{L"benq"});
    EXPECT_EQ(changes[1].removed, std::vector<std::wstring>{L"panel"});
    // Once the panel is gone, the DELL becomes primary, so the primary width becomes the DELL's
    // 3840.
    EXPECT_EQ(changes[1].primaryWidth, 3840u);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
    // The remaining desktop is moved so that it starts at the origin.
    EXPECT_EQ(GetSystemMetrics(SM_XVIRTUALSCREEN), 0);
    DISPLAY_DEVICEW adapter{};
    adapter.cb = sizeof(adapter);
    // Display device index 3 must be the one device still attached, now also primary.
    ASSERT_TRUE(EnumDisplayDevicesW(nullptr, 3, &adapter, 0));
    EXPECT_EQ(adapter.StateFlags, DWORD(DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE));
}

TEST_F(DisplayEventsTest, ModeRotationAndCloneChangesFromTheMachine)
{
    // A mode the monitor lacks is refused without recording a change.
    EXPECT_EQ(displays().setMode(L"dell", sim::DisplayMode{1600, 900, 60, 32}), sim::LayoutError::UnsupportedMode);
    EXPECT_TRUE(displays().changes().empty());
    // Empty is the answer for a monitor that has no place on the desktop.
    EXPECT_EQ(displays().setMode(L"aoc", sim::DisplayMode{1920, 1080, 60, 32}), sim::LayoutError::Empty)
        << "not on the desktop";

    ASSERT_EQ(displays().setOrientation(L"dell", sim::Orientation::Portrait), sim::LayoutError::None);
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    ASSERT_TRUE(EnumDisplaySettingsW(L"\\\\.\\DISPLAY4", ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(mode.dmDisplayOrientation, DWORD(DMDO_90));
    // Portrait swaps the dimensions, so the DELL's 3840 width becomes the height.
    EXPECT_EQ(mode.dmPelsHeight, 3840u);

    ASSERT_EQ(displays().showExtended(), sim::LayoutError::None);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 4);
    // Two changes so far: the rotation and the extend. The refused setMode calls recorded none.
    EXPECT_EQ(displays().changes().size(), 2u);
    ASSERT_EQ(displays().showClone(), sim::LayoutError::None);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 1);
    EXPECT_EQ(displays().changes().size(), 3u);
}

TEST_F(DisplayEventsTest, ListenersHearEveryChange)
{
    std::vector<sim::DisplayChange> heard;
    // heard is captured by reference. The size check right after unplug and plug relies on the
    // listener being called before those calls return.
    displays().addChangeListener([&](const sim::DisplayChange& change) { heard.push_back(change); });
    displays().unplug(L"dell");
    displays().plug(L"dell");
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].removed, std::vector<std::wstring>{L"dell"});
    EXPECT_EQ(heard[1].arrived, std::vector<std::wstring>{L"dell"});
}

// A monitor its description unplugs 2 s after the start and plugs in again 3 s later, twice.
class ScheduledPluggingTest : public test::MachineTest {
protected:
    // A stepped clock; the second unplugged entry has no for-ms, so the monitor stays unplugged
    // from 9000 ms on.
    ScheduledPluggingTest()
        : MachineTest(1.0, R"(<machine name="t"><clock stepped="true"/><displays><adapter name="GPU" sources="2">
             <monitor id="left"/>
             <monitor id="right"><unplugged from-ms="2000" for-ms="3000"/><unplugged from-ms="9000"/></monitor>
           </adapter></displays></machine>)")
    {
    }
    // Stepped time since the start, converted from microseconds to milliseconds by integer
    // division.
    uint64_t sinceStartMs() { return (clock().nowUs() - clock().startUs()) / 1000; }
};

TEST_F(ScheduledPluggingTest, TheMachineUnplugsAndPlugsTheMonitorAtTheDescribedTimes)
{
    // The machine follows its schedule from the first look at the displays. The thread that
    // looked stalls on a loaded host before it ever waits: machine time stands still meanwhile.
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    // A real sleep that bypasses the machine leaves stepped time at 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(sinceStartMs(), 0u);
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    // Looks just before and after each change, at fixed moments of stepped time.
    struct Moment {
        uint64_t atMs;
        int monitors;
    };
    // The moments rise, so each Sleep argument is positive. At 20000 ms the monitor is still gone
    // because its last unplug has no end.
    for (const Moment moment : {Moment{1900, 2}, {2100, 1}, {4900, 1}, {5100, 2}, {8900, 2}, {9100, 1}, {20000, 1}}) {
        // Sleep advances stepped time by the requested amount, landing exactly on the moment, e.g.
        // 1900 - 0 and then 2100 - 1900.
        Sleep(static_cast<DWORD>(moment.atMs - sinceStartMs()));
        EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), moment.monitors) << moment.atMs << " ms after the start";
    }
    const std::vector<sim::DisplayChange> changes = machine().component<sim::Displays>().changes();
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].removed, std::vector<std::wstring>{L"right"});
    EXPECT_EQ(changes[1].arrived, std::vector<std::wstring>{L"right"});
    EXPECT_EQ(changes[2].removed, std::vector<std::wstring>{L"right"});
    // Change timestamps are absolute milliseconds, so the start is subtracted to get offsets from
    // the schedule.
    const uint64_t startMs = clock().startUs() / 1000;
    EXPECT_EQ(changes[0].timeMs - startMs, 2000u);
    EXPECT_EQ(changes[1].timeMs - startMs, 5000u);
    EXPECT_EQ(changes[2].timeMs - startMs, 9000u);
}

TEST_F(DisplayEventsTest, UnknownMonitorsAreAnError)
{
    // Plugging a monitor id that the description does not have throws instead of being ignored.
    EXPECT_THROW(displays().plug(L"nobody"), std::invalid_argument);
}

} // namespace
