// The displays plug-in's desktop layout over the desk machine: primary display, position and
// rotation (also of a clone-group member), clone and extend, displays without a path, and
// whole layouts.
#include "DisplaysProduct.h"
#include "ShownLayout.h"

#include <IDisplayTopology.h>

#include <gtest/gtest.h>

#include <list>
#include <map>

namespace {

using sim::Orientation;
using test::kAoc;
using test::kBenq;
using test::kDell;
using test::kPanel;
using test::kPlain;
using test::Shown;
using VMK::DisplayPathInfo;

class DisplayTopologyTest : public test::DisplaysTest {
protected:
    void SetUp() override
    {
        // SetUp runs after DisplaysTest's constructor has set plugin. Every test here needs the
        // topology interface, hence the ASSERT.
        topology = dynamic_cast<VMK::IDisplayTopology*>(plugin);
        ASSERT_NE(topology, nullptr);
    }

    // Empty when the monitor is not on the desktop. Tests use that to check a display was switched
    // off.
    std::optional<Shown> shown(const std::wstring& monitor) { return test::shownOf(displays(), monitor); }
    // Counts the layout changes applied to the simulated displays. 0 proves a refused call touched
    // nothing.
    size_t changeCount() { return displays().changes().size(); }
    // A monitor's display id now (ids follow the sources the monitors are on).
    int idOf(const std::wstring& modelId)
    {
        // Display ids follow the sources the monitors use, so after a layout change a monitor's
        // old id may be stale. This looks it up again by model. It returns 0 when no record
        // matches.
        std::list<VMK::DisplayInfo> records;
        displaysPlugin->getDisplayInfos(true, records);
        for (const VMK::DisplayInfo& record : records)
            if (record.modelId == modelId)
                return record.displayId;
        return 0;
    }

    VMK::IDisplayTopology* topology = nullptr;
};

TEST_F(DisplayTopologyTest, SetPrimaryMovesTheWholeDesktop)
{
    // Making the current primary primary again returns 1 and applies nothing.
    EXPECT_EQ(topology->setPrimary(kPanel), 1);
    EXPECT_EQ(changeCount(), 0u);

    // The whole desktop shifts by -1920 so the Dell sits at the origin. The panel moves from 0 to
    // -1920 and the plain monitor from 5760 to 3840.
    ASSERT_EQ(topology->setPrimary(kDell), ERROR_SUCCESS);
    EXPECT_EQ(shown(L"dell"), (Shown{L"\\\\.\\DISPLAY4", 0, 0, Orientation::Landscape, 1}));
    EXPECT_EQ(shown(L"panel"), (Shown{L"\\\\.\\DISPLAY1", -1920, 0, Orientation::Landscape, 2}));
    EXPECT_EQ(shown(L"plain"), (Shown{L"\\\\.\\DISPLAY5", 3840, 0, Orientation::Landscape, 1}));
    // Windows keeps the new layout.
    EXPECT_EQ(displays().state().database.size(), 3u);
}

TEST_F(DisplayTopologyTest, ADisplayWithoutAPathIsNotFoundAndNothingMoves)
{
    // The idle monitor has no active path; the first path (the primary clone group) must stay.
    int rotation = 0;
    // Every call on the idle monitor, or on an id that does not exist, gives ERROR_NOT_FOUND. It
    // leaves rotation as it was and applies no change.
    EXPECT_EQ(topology->setPrimary(kAoc), ERROR_NOT_FOUND);
    EXPECT_EQ(topology->setRotation(kAoc, 2), ERROR_NOT_FOUND);
    EXPECT_EQ(topology->getRotation(kAoc, rotation), ERROR_NOT_FOUND);
    EXPECT_EQ(topology->setPosition(kAoc, 100, 0), ERROR_NOT_FOUND);
    EXPECT_EQ(topology->setPosition(0x90009, 100, 0), ERROR_NOT_FOUND);
    DisplayPathInfo info;
    EXPECT_EQ(topology->getPathInfo(kAoc, info), ERROR_NOT_FOUND);
    EXPECT_EQ(rotation, 0);
    EXPECT_EQ(changeCount(), 0u);
    EXPECT_EQ(shown(L"panel"), (Shown{L"\\\\.\\DISPLAY1", 0, 0, Orientation::Landscape, 2}));
}

TEST_F(DisplayTopologyTest, PositionMovesOnlyDisplaysBesideThePrimary)
{
    // Moving the Dell to the origin, or moving a member of the primary clone group, both return 1
    // without applying anything.
    EXPECT_EQ(topology->setPosition(kDell, 0, 0), 1);
    EXPECT_EQ(topology->setPosition(kBenq, 0, 1080), 1); // the primary clone group stays
    EXPECT_EQ(changeCount(), 0u);

    // Only the plain monitor moves. The Dell stays at 1920,0, beside the primary.
    ASSERT_EQ(topology->setPosition(kPlain, 5760, 2160), ERROR_SUCCESS);
    EXPECT_EQ(shown(L"plain"), (Shown{L"\\\\.\\DISPLAY5", 5760, 2160, Orientation::Landscape, 1}));
    EXPECT_EQ(shown(L"dell"), (Shown{L"\\\\.\\DISPLAY4", 1920, 0, Orientation::Landscape, 1}));
}

TEST_F(DisplayTopologyTest, AMemberOfACloneGroupMovesAndTurnsWithItsGroup)
{
    ASSERT_EQ(topology->setPrimary(kDell), ERROR_SUCCESS);
    // The plug-in re-enumerates after each change, so the next call works from the layout just
    // applied.
    displaysPlugin->reEnumerate();

    // With the Dell primary at 0 (3840 wide) and the plain monitor at 3840 (1280 wide), x = 5120
    // is just right of the plain monitor. The BenQ's whole clone group, with the panel, moves
    // there.
    ASSERT_EQ(topology->setPosition(kBenq, 5120, 0), ERROR_SUCCESS);
    EXPECT_EQ(shown(L"benq"), (Shown{L"\\\\.\\DISPLAY1", 5120, 0, Orientation::Landscape, 2}));
    displaysPlugin->reEnumerate();

    // Rotation 2 is portrait. Since the BenQ and the panel share a source, the panel turns as well
    // and reports rotation 2.
    ASSERT_EQ(topology->setRotation(kBenq, 2), ERROR_SUCCESS);
    EXPECT_EQ(shown(L"panel"), (Shown{L"\\\\.\\DISPLAY1", 5120, 0, Orientation::Portrait, 2}));
    int rotation = 0;
    EXPECT_EQ(topology->getRotation(kPanel, rotation), ERROR_SUCCESS);
    EXPECT_EQ(rotation, 2);
    // A turned desktop is as wide as the monitors are tall.
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    ASSERT_TRUE(EnumDisplaySettingsW(L"\\\\.\\DISPLAY1", ENUM_CURRENT_SETTINGS, &mode));
    // A 1920x1080 source turned to portrait reports its width and height swapped.
    EXPECT_EQ(mode.dmPelsWidth, 1080u);
    EXPECT_EQ(mode.dmPelsHeight, 1920u);

    // Each member of the group is told apart by its monitor.
    std::list<DisplayPathInfo> paths;
    ASSERT_EQ(topology->getPathInfos(paths), ERROR_SUCCESS);
    std::map<int, DisplayPathInfo> byDisplay;
    for (const DisplayPathInfo& path : paths)
        byDisplay[path.displayId] = path;
    // There are four paths: the panel, BenQ, Dell and plain monitor. The idle AOC has none.
    ASSERT_EQ(byDisplay.size(), 4u);
    for (const DWORD member : {kPanel, kBenq}) {
        const DisplayPathInfo& path = byDisplay[static_cast<int>(member)];
        EXPECT_EQ(path.x, 5120);
        EXPECT_EQ(path.rotation, 2);
        EXPECT_EQ(path.width, 1920);
        EXPECT_EQ(path.size, 36);
    }
    DisplayPathInfo one;
    ASSERT_EQ(topology->getPathInfo(kBenq, one), ERROR_SUCCESS);
    EXPECT_EQ(one.displayId, static_cast<int>(kBenq));
    // getPathInfo for the BenQ reports its own display id but the source it shares with the panel.
    EXPECT_EQ(one.sourceId, byDisplay[static_cast<int>(kPanel)].sourceId);
}

TEST_F(DisplayTopologyTest, RotationTurnsOneDisplayAndAnUnknownTurnIsNone)
{
    // Rotation 4 is portrait flipped and affects only the plain monitor. A value outside the known
    // turns, such as 5, gives landscape.
    ASSERT_EQ(topology->setRotation(kPlain, 4), ERROR_SUCCESS);
    EXPECT_EQ(shown(L"plain")->orientation, Orientation::PortraitFlipped);
    EXPECT_EQ(shown(L"dell")->orientation, Orientation::Landscape);
    ASSERT_EQ(topology->setRotation(kPlain, 5), ERROR_SUCCESS);
    EXPECT_EQ(shown(L"plain")->orientation, Orientation::Landscape);
}

TEST_F(DisplayTopologyTest, CloneAndExtend)
{
    // extend() gives the panel and BenQ a source each. clone() puts them back on one source with
    // two monitors.
    ASSERT_EQ(topology->extend(), ERROR_SUCCESS);
    EXPECT_EQ(shown(L"panel")->monitors, 1u);
    EXPECT_EQ(shown(L"benq")->monitors, 1u);
    EXPECT_NE(shown(L"panel")->source, shown(L"benq")->source);

    ASSERT_EQ(topology->clone(), ERROR_SUCCESS);
    EXPECT_EQ(shown(L"panel")->source, shown(L"benq")->source);
    EXPECT_EQ(shown(L"panel")->monitors, 2u);
}

TEST_F(DisplayTopologyTest, TwoKeysExtendAndTheSameKeyClones)
{
    // The clone group splits: the BenQ takes a free source of its adapter.
    ASSERT_EQ(topology->applyLayout({{36, 1, static_cast<int>(kPanel), 0, 0, 1920, 1080, 1},
                                     {36, 2, static_cast<int>(kBenq), -1920, 0, 1920, 1080, 1},
                                     {36, 3, static_cast<int>(kDell), 1920, 0, 3840, 2160, 1},
                                     {36, 4, static_cast<int>(kPlain), 5760, 0, 1280, 1024, 1}}),
              ERROR_SUCCESS);
    EXPECT_EQ(shown(L"panel"), (Shown{L"\\\\.\\DISPLAY1", 0, 0, Orientation::Landscape, 1}));
    EXPECT_EQ(shown(L"benq"), (Shown{L"\\\\.\\DISPLAY2", -1920, 0, Orientation::Landscape, 1}));
    EXPECT_EQ(shown(L"dell"), (Shown{L"\\\\.\\DISPLAY4", 1920, 0, Orientation::Landscape, 1}));
    displaysPlugin->reEnumerate();

    // One key: one source for both, the BenQ's own source freed; the plain monitor turned off.
    ASSERT_NE(idOf(L"BNQ7F05"), static_cast<int>(kBenq));
    // The BenQ and the panel share key 5, so they share one source at 1280x720. A display left out
    // of the layout, here the plain monitor, is switched off.
    ASSERT_EQ(topology->applyLayout({{36, 5, idOf(L"BNQ7F05"), 0, 0, 1280, 720, 1},
                                     {36, 5, static_cast<int>(kPanel), 0, 0, 1280, 720, 1},
                                     {36, 6, static_cast<int>(kDell), 1280, 0, 2560, 1440, 1}}),
              ERROR_SUCCESS);
    const std::optional<Shown> benq = shown(L"benq");
    ASSERT_TRUE(benq);
    EXPECT_EQ(benq->monitors, 2u);
    EXPECT_EQ(shown(L"panel"), benq);
    EXPECT_EQ(benq->x, 0);
    EXPECT_EQ(shown(L"dell"), (Shown{L"\\\\.\\DISPLAY4", 1280, 0, Orientation::Landscape, 1}));
    EXPECT_FALSE(shown(L"plain"));
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    // The shared source runs at the size the layout gave it, not at either monitor's own size.
    ASSERT_TRUE(EnumDisplaySettingsW(benq->source.c_str(), ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(mode.dmPelsWidth, 1280u);
    EXPECT_EQ(mode.dmPelsHeight, 720u);
}

TEST_F(DisplayTopologyTest, ASwitchedOffDisplayGetsAFreeSource)
{
    // The Dell goes off the desktop (the saved layout still knows it).
    const sim::DisplayState state = displays().state();
    // The Dell is taken off the desktop while the saved layout still knows it. Re-enumerating
    // makes the plug-in see it as gone.
    ASSERT_EQ(displays().setLayout(state.layoutWithout(*state.findMonitor(L"dell")), false), sim::LayoutError::None);
    displaysPlugin->reEnumerate();
    ASSERT_FALSE(shown(L"dell"));

    // The Dell is listed again with its own key, so it gets a free source, \\.\DISPLAY4, beside
    // the clone group.
    ASSERT_EQ(topology->applyLayout({{36, 1, static_cast<int>(kPanel), 0, 0, 1920, 1080, 1},
                                     {36, 1, static_cast<int>(kBenq), 0, 0, 1920, 1080, 1},
                                     {36, 2, static_cast<int>(kDell), 1920, 0, 2560, 1440, 1},
                                     {36, 3, static_cast<int>(kPlain), 4480, 0, 1280, 1024, 1}}),
              ERROR_SUCCESS);
    EXPECT_EQ(shown(L"dell"), (Shown{L"\\\\.\\DISPLAY4", 1920, 0, Orientation::Landscape, 1}));
    EXPECT_EQ(shown(L"plain"), (Shown{L"\\\\.\\DISPLAY5", 4480, 0, Orientation::Landscape, 1}));
    EXPECT_EQ(shown(L"panel"), (Shown{L"\\\\.\\DISPLAY1", 0, 0, Orientation::Landscape, 2}));
}

TEST_F(DisplayTopologyTest, ALayoutThatCannotBePlacedChangesNothing)
{
    const struct {
        const char* why;
        std::list<DisplayPathInfo> layout;
    } cases[] = {
        {"an idle monitor the saved layout never had",
         {{36, 1, static_cast<int>(kPanel), 0, 0, 1920, 1080, 1}, {36, 2, static_cast<int>(kAoc), 1920, 0, 1920, 1080, 1}}},
        {"no such display", {{36, 1, static_cast<int>(kPanel), 0, 0, 1920, 1080, 1}, {36, 2, 0x90009, 1920, 0, 800, 600, 1}}},
        {"an index instead of an id", {{36, 1, 1, 0, 0, 1920, 1080, 1}}},
    };
    // Each of these layouts fails with 3 before anything is applied. The cases are an idle monitor
    // unknown to the saved layout, an id with no display, and 1, which is no display id.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(topology->applyLayout(c.layout), 3);
        EXPECT_EQ(changeCount(), 0u);
    }
}

TEST_F(DisplayTopologyTest, ALayoutWindowsRefusesIsReportedAndTheDesktopStays)
{
    // Overlapping sources cannot be shown.
    const LONG result = topology->applyLayout({{36, 1, static_cast<int>(kPanel), 0, 0, 1920, 1080, 1},
                                               {36, 2, static_cast<int>(kDell), 1000, 0, 3840, 2160, 1},
                                               {36, 3, static_cast<int>(kPlain), 5760, 0, 1280, 1024, 1}});
    EXPECT_NE(result, ERROR_SUCCESS);
    EXPECT_NE(result, 3);
    EXPECT_EQ(shown(L"dell"), (Shown{L"\\\\.\\DISPLAY4", 1920, 0, Orientation::Landscape, 1}));
    EXPECT_EQ(shown(L"benq"), (Shown{L"\\\\.\\DISPLAY1", 0, 0, Orientation::Landscape, 2}));
}

} // namespace
