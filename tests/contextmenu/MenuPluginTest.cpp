// The brand's shell context menu as the shell extension reads it while the program runs: its
// entries per desk, its counts, the preference, and how often colour and slider changes
// republish it.
#include "MenuPluginFixture.h"
#include "support/CallJob.h"
#include "support/HoldJob.h"

#include <DataEventArgs.h>
#include <IContextMenu.h>
#include <IDdc.h>
#include <IDisplay.h>
#include <IExecute.h>

#include <sim/Displays.h>

namespace {

using nlohmann::json;
using test::MenuMonitor;
using test::MenuRead;

// The shape the reader gives an item in its "menu" tree; `checked` defaults to false, so an
// expected menu marks only the current mode.
json item(const char* text, uint32_t command, bool checked = false)
{
    return {{"item", text}, {"command", command}, {"checked", checked}};
}

// A separator as it appears in the reader's "menu" tree.
const json kSeparator = {{"separator", true}};

// Fails both when nothing is published (exit code 2) and for the header-only block with a count of
// 0.
bool hasMenu(const MenuRead& read)
{
    return read.exitCode == 0 && read.block["header"]["count"] > 0;
}

// The one display's menu once the DDC/CI plug-in has read its colour mode.
bool settled(const MenuRead& read, const json& expected)
{
    // The whole tree is compared, so an earlier publish with another entry checked, or with a
    // popup missing, keeps readUntil reading.
    return read.exitCode == 0 && read.block["menu"] == expected;
}

// One brand monitor whose capabilities list code 14 besides the default modes, current mode 13.
class OneGamingMonitorTest : public test::MenuPluginTest {
protected:
    OneGamingMonitorTest()
        : MenuPluginTest({{.id = "gaming", .model = "JYT27Q", .modes = "00 03 0B 0D 0E 11 12 13 14", .mode = 13}})
    {
    }

    // "TAVO Monovue": "Tune Display", a separator and the display's modes, sRGB checked unless
    // another mode is.
    static json menuChecking(uint32_t checkedCommand)
    {
        // "Tune Display" keeps the plain command 3251. Each mode item puts 1 in the upper 16 bits
        // over the mode's command, so sRGB 0x401 becomes 0x10401.
        json entries = json::array({item("Tune Display", 3251), kSeparator});
        // These are the texts and order the menu is expected to show. They are written out here,
        // not derived from the capability codes.
        const std::vector<std::pair<const char*, uint32_t>> modes{
            {"Cinema", 0x408}, {"Scenery", 0x406}, {"sRGB", 0x401}, {"User", 0x409},
            {"Racing", 0x405}, {"RTS/RPG", 0x407}, {"FPS", 0x402}, {"MOBA", 0x410}};
        for (const auto& [text, command] : modes)
            entries.push_back(item(text, (1u << 16) | command, command == checkedCommand));
        // With one brand display its modes sit directly in the top popup, with no per-display
        // popup as on the two-monitor desks.
        return json::array({{{"popup", "TAVO Monovue"}, {"entries", entries}}});
    }

    // Valid only after startProduct, which asserts that the DDC/CI plug-in exists.
    VMK::IDdc& ddc() { return *dynamic_cast<VMK::IDdc*>(product().getPlugin(VMK::kDdcPluginId)); }
};

TEST_F(OneGamingMonitorTest, OffersItsModesWithTheDisplayNumberAndTheCurrentOneChecked)
{
    startProduct();
    // Current mode 13 from the desk is expected to show as sRGB (0x401) checked.
    const MenuRead read = readUntil([](const MenuRead& r) { return settled(r, menuChecking(0x401)); });
    ASSERT_EQ(read.exitCode, 0) << read.block.dump();
    EXPECT_EQ(read.block["menu"], menuChecking(0x401));
    // records[0] is the top popup: its 10 entries are Tune Display, a separator and 8 modes. The
    // header's 11 adds the popup itself.
    EXPECT_EQ(read.block["records"][0]["entries"], 10);
    EXPECT_EQ(read.block["header"]["count"], 11);
    EXPECT_EQ(read.block["errors"], json::array());
    // The window comes from the running program, so the test only checks that it is set.
    EXPECT_NE(read.block["header"]["window"], nullptr);
}

TEST_F(OneGamingMonitorTest, ThePreferenceOffLeavesTheHeaderOnlyAndOnBringsTheMenuBack)
{
    startProduct();
    ASSERT_TRUE(hasMenu(readUntil(hasMenu)));
    auto* menu = dynamic_cast<VMK::IContextMenu*>(product().getPlugin(VMK::kContextMenuPluginId));
    ASSERT_NE(menu, nullptr);
    // A known handle lets the header-only block be checked byte by byte. Its low bytes 0x68 and
    // 0x24 feed the checksum below.
    menu->setWindow(reinterpret_cast<HWND>(uintptr_t{0x2468}));

    // The static flag is what MenuPreferences::getContextMenu returns. The data event under the
    // preference plug-in's id is what has the product look at it again.
    test::MenuPreferences::contextMenu = false;
    VMK::DataEventArgs changed(L"context_menu");
    product().fireDataEvent(VMK::kPreferencePluginId, &changed);
    MenuRead read = readUntil([](const MenuRead& r) { return r.exitCode == 0 && r.block["header"]["count"] == 0; });
    ASSERT_EQ(read.exitCode, 0) << read.block.dump();
    EXPECT_EQ(read.block["size"], 9600);
    EXPECT_EQ(read.block["header"]["count"], 0);
    EXPECT_EQ(read.block["header"]["window"], 0x2468);
    EXPECT_EQ(read.block["zeroAfterRecords"], true);
    // 4 + 0x68 + 0x24 + 'G' + 'M' + 'O' = 4 + 104 + 36 + 71 + 77 + 79 = 371, and 371 % 256 = 115.
    EXPECT_EQ(read.block["checksum"], (4 + 0x68 + 0x24 + 'G' + 'M' + 'O') % 256);

    test::MenuPreferences::contextMenu = true;
    // The same event object is fired again; the menu comes back with the mode read before, sRGB
    // still checked.
    product().fireDataEvent(VMK::kPreferencePluginId, &changed);
    read = readUntil(hasMenu);
    EXPECT_EQ(read.block["menu"], menuChecking(0x401));
}

TEST_F(OneGamingMonitorTest, TheProgramsPreferenceSwitchesTheMenuOffAndOn)
{
    // The program's own preferences plug-in is used. The test fires no event, so setContextMenu
    // alone must reach the menu.
    startProduct(true);
    ASSERT_TRUE(hasMenu(readUntil(hasMenu)));
    auto* preferences = dynamic_cast<VMK::IPreference*>(product().getPlugin(VMK::kPreferencePluginId));
    ASSERT_NE(preferences, nullptr);
    EXPECT_TRUE(preferences->setContextMenu(false));
    MenuRead read = readUntil([](const MenuRead& r) { return r.exitCode == 0 && r.block["header"]["count"] == 0; });
    EXPECT_EQ(read.block["header"]["count"], 0) << read.block.dump();
    EXPECT_TRUE(preferences->setContextMenu(true));
    EXPECT_TRUE(hasMenu(readUntil(hasMenu)));
}

TEST_F(OneGamingMonitorTest, AColourModeWriteRebuildsOnceAndASliderOnlyAFewTimes)
{
    startProduct();
    ASSERT_TRUE(settled(readUntil([](const MenuRead& r) { return settled(r, menuChecking(0x401)); }),
                        menuChecking(0x401)));
    // Work still queued from startup finishes first, so its publishes are counted in `before` and
    // not in the difference.
    settle();
    size_t before = publishes();
    // Writes value 19 to the colour-mode code 0xDC; the menu should then check FPS (0x402).
    ASSERT_TRUE(ddc().setVcp(0x10001, 0xDC, 19, nullptr));
    const MenuRead read = readUntil([](const MenuRead& r) { return settled(r, menuChecking(0x402)); });
    EXPECT_EQ(read.block["menu"], menuChecking(0x402));
    settle();
    // One mode write yields exactly one publish once the worker is drained.
    EXPECT_EQ(publishes() - before, 1u);

    // A slider's steps while the worker is busy (with a build, say) and until the monitor took
    // them all queue one build between them. Held here, so that how many steps come in during a
    // build does not depend on how a loaded host runs the threads.
    before = publishes();
    // HoldJob occupies the worker. waitUntilHeld makes sure it is running before any step arrives,
    // so no build can start between the 100 brightness writes.
    auto busy = std::make_shared<test::HoldJob>();
    std::shared_ptr<VMK::IVMKJob> holding = busy;
    ASSERT_TRUE(dynamic_cast<VMK::IExecute&>(product()).runOnWorker(&holding, nullptr, 0));
    ASSERT_TRUE(busy->waitUntilHeld());
    for (int value = 0; value < 100; ++value)
        ASSERT_TRUE(ddc().setVcp(0x10001, 0x10, value, nullptr));
    // An empty job is posted after the writes on the same display's queue; waiting for it stands
    // for the monitor having taken them all.
    std::shared_ptr<VMK::WorkOperation> written;
    ddc().post(0x10001, std::make_shared<test::CallJob>([] {}), &written);
    ASSERT_TRUE(written);
    written->wait(-1);
    busy->release();
    settle();
    const size_t rebuilds = publishes() - before;
    // A hundred slider steps queued behind the held worker collapse into a single rebuild.
    EXPECT_EQ(rebuilds, 1u);
}

class BrandAndOtherMonitorTest : public test::MenuPluginTest {
protected:
    // A brand monitor and another maker's; only the first can give the menu any popup.
    BrandAndOtherMonitorTest()
        : MenuPluginTest({{.id = "gaming", .model = "JYT27Q"}, {.id = "other", .brand = false, .model = "Q27"}})
    {
    }
};

TEST_F(BrandAndOtherMonitorTest, WithoutABrandDisplayOnlyTheHeaderRemains)
{
    startProduct();
    ASSERT_TRUE(hasMenu(readUntil(hasMenu)));
    // After unplugging, only the other maker's monitor is left, so the menu is expected to keep
    // nothing but the header.
    machine().component<sim::Displays>().unplug(L"gaming");
    // What the hidden window does on the display change that follows.
    dynamic_cast<VMK::IDisplay*>(product().getPlugin(VMK::kDisplaysPluginId))->reEnumerate();
    const MenuRead read =
        readUntil([](const MenuRead& r) { return r.exitCode == 0 && r.block["header"]["count"] == 0; });
    ASSERT_EQ(read.exitCode, 0) << read.block.dump();
    // 12 is the header's size, so no record follows it.
    EXPECT_EQ(read.block["recordsEnd"], 12);
    EXPECT_EQ(read.block["zeroAfterRecords"], true);
}

class TwoBrandMonitorsTest : public test::MenuPluginTest {
protected:
    // Two brand displays with different mode lists, plus another maker's monitor that should get
    // no popup.
    TwoBrandMonitorsTest()
        : MenuPluginTest({{.id = "gaming", .model = "JYT27Q", .mode = 13},
                          {.id = "commercial", .model = "QXM32", .modes = "00 03 0B 0D 15 16 17 18", .mode = 22},
                          {.id = "other", .brand = false, .model = "Q27", .mode = 3}})
    {
    }
};

TEST_F(TwoBrandMonitorsTest, EachBrandDisplayHasAPopupNamedAfterIt)
{
    startProduct();
    // The popup's name is the display number, brand and EDID model. The default capability list
    // has no code 14, and this popup has no MOBA entry, unlike OneGamingMonitorTest's.
    const json gaming = {{"popup", "1 - TAVO JYT27Q"},
                         {"entries", json::array({item("Cinema", 0x10408), item("Scenery", 0x10406),
                                                  item("sRGB", 0x10401, true), item("User", 0x10409),
                                                  item("Racing", 0x10405), item("RTS/RPG", 0x10407),
                                                  item("FPS", 0x10402)})}};
    // Display number 2 sits in the upper 16 bits of each command. Current mode 22 is expected as
    // "Night View" checked.
    const json commercial = {{"popup", "2 - TAVO QXM32"},
                             {"entries", json::array({item("Standard", 0x2040A), item("Scenery", 0x20406),
                                                      item("sRGB", 0x20401), item("Theater", 0x2040B),
                                                      item("Game", 0x2040C), item("Night View", 0x2040D, true),
                                                      item("Reading", 0x2040E), item("Darkroom", 0x2040F)})}};
    // With more than one brand display, the top popup holds Tune Display, a separator and one
    // named popup per brand display.
    const json expected = json::array(
        {{{"popup", "TAVO Monovue"}, {"entries", json::array({item("Tune Display", 3251), kSeparator, gaming, commercial})}}});
    const MenuRead read = readUntil([&](const MenuRead& r) { return settled(r, expected); });
    ASSERT_EQ(read.exitCode, 0) << read.block.dump();
    EXPECT_EQ(read.block["menu"], expected);
    // Every count is that of the records that follow: the reader finds none astray.
    EXPECT_EQ(read.block["records"][0]["entries"], 4);
    EXPECT_EQ(read.block["errors"], json::array());
}

class HdrAndCommercialTest : public test::MenuPluginTest {
protected:
    // The commercial monitor is at mode 0; the gaming one has HDR switched on.
    HdrAndCommercialTest()
        : MenuPluginTest({{.id = "commercial", .model = "QXM32", .modes = "00 03 0B 0D 15 16 17 18", .mode = 0},
                          {.id = "gaming", .model = "JYT27Q", .mode = 13, .hdr = true}})
    {
    }
};

TEST_F(HdrAndCommercialTest, CountsAreThoseOfTheRecordsWritten)
{
    startProduct();
    // records[4] is the commercial popup's first mode, checked only once mode 0 has been read.
    const MenuRead read = readUntil([](const MenuRead& r) {
        // The top popup, "Tune Display", a separator, the commercial monitor's popup and its
        // eight modes, the current one (the popup's first) checked.
        return r.exitCode == 0 && r.block["records"].size() == 12 && r.block["records"][4]["checked"] == 1;
    });
    ASSERT_EQ(read.exitCode, 0) << read.block.dump();
    // The HDR display is left out; the commercial one has its eight modes.
    const json& top = read.block["menu"][0];
    // Three entries: Tune Display, the separator and the commercial monitor's popup.
    ASSERT_EQ(top["entries"].size(), 3u);
    EXPECT_EQ(read.block["records"][0]["entries"], 3);
    EXPECT_EQ(top["entries"][2]["popup"], "1 - TAVO QXM32");
    EXPECT_EQ(read.block["records"][3]["entries"], 8);
    // Mode 0 shows as "Standard" checked, with display number 1 in its command 0x1040A.
    EXPECT_EQ(top["entries"][2]["entries"][0], item("Standard", 0x1040A, true));
    EXPECT_EQ(read.block["errors"], json::array());
}

} // namespace
