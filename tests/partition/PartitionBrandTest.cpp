// The brand's partition: templates seed each monitor's first custom set, the brand's settings
// subfolder, its factory zones and its flags.
#include "PartitionFixture.h"

#include <DPEditToolbar.h>
#include <DPPlugin_TAVO.h>
#include <IStorage.h>
#include <LayoutTables.h>

#include <gtest/gtest.h>

namespace {

using VMK::ZoneList;

// Four equal quarters, each in left, top, right, bottom order: top-left, bottom-left, top-right,
// bottom-right. A new monitor is seeded with these zones.
const ZoneList kQuarters{{0, 0, 0.5f, 0.5f}, {0, 0.5f, 0.5f, 1}, {0.5f, 0, 1, 0.5f}, {0.5f, 0.5f, 1, 1}};
// Four full-height columns, each a quarter of the width. These are the factory zones when no
// single layout is named.
const ZoneList kColumns{{0, 0, 0.25f, 1}, {0.25f, 0, 0.5f, 1}, {0.5f, 0, 0.75f, 1}, {0.75f, 0, 1, 1}};
const wchar_t* const kAocIdentity = L"AOC2270 (ANWG71A000322)";

class PartitionBrandTest : public test::PartitionTest {
protected:
    VMK::DPPlugin_TAVO& brand() { return dynamic_cast<VMK::DPPlugin_TAVO&>(partition()); }
    VMK::IStorage& storage() { return dynamic_cast<VMK::IStorage&>(product()); }
    // The brand's settings file for the monitor named by kAocIdentity, inside the brand's
    // partition folder.
    std::wstring aocFile() { return partitionFolder(test::PartitionKind::Brand) + L"\\dp_setting_" + kAocIdentity + L".xml"; }
    // The user value "TemplateType" under the identity: its type and DWORD.
    bool templateType(const std::wstring& identity, DWORD& type, DWORD& value)
    {
        // The value is read with RRF_RT_ANY so that a text value is found too and its type
        // reported. A value larger than a DWORD makes the call fail, and the helper then returns
        // false.
        const std::wstring key = storage().getRegistryPath() + L"\\" + identity;
        DWORD size = sizeof(value);
        return RegGetValueW(HKEY_CURRENT_USER, key.c_str(), L"TemplateType", RRF_RT_ANY, &type, &value, &size) ==
               ERROR_SUCCESS;
    }
    void writeFile(const std::wstring& path, const std::string& text)
    {
        // Each level of the folder, as the partition makes it.
        for (size_t end = path.find(L'\\', 3); end != std::wstring::npos; end = path.find(L'\\', end + 1))
            CreateDirectoryW(path.substr(0, end).c_str(), nullptr);
        ASSERT_TRUE(test::writeFileText(path, text));
    }
};

TEST_F(PartitionBrandTest, ANewMonitorGetsTheQuartersAndItsTemplateType)
{
    start(test::twoScreens(), test::PartitionKind::Brand);
    // Both screens get the same quarters on their first start.
    for (int monitor : {1, 2}) {
        ZoneList zones;
        EXPECT_TRUE(brand().getCustomZones(monitor, zones));
        EXPECT_EQ(zones, kQuarters) << monitor;
    }
    DWORD type = 0;
    DWORD value = 0;
    ASSERT_TRUE(templateType(kAocIdentity, type, value));
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    // The stored template number is 4, written as a DWORD, and the file holds the quarters as its
    // first custom set.
    EXPECT_EQ(value, 4u);
    EXPECT_NE(test::fileText(aocFile()).find("<custom><grid left=\"0\" top=\"0\" right=\"0.5\" bottom=\"0.5\""),
              std::string::npos);
    EXPECT_EQ(brand().getFeatureFlags(1), 0x9004u);
}

TEST_F(PartitionBrandTest, ATemplateWithoutATableChangesNothing)
{
    start(test::twoScreens(), test::PartitionKind::Brand);
    const std::string before = test::fileText(aocFile());
    // Ids 9, 10, 13 and 57 have no brand table, so each call must leave the zones, TemplateType
    // and the file's text untouched.
    for (int layout : {9, 10, 13, 57}) {
        brand().applyTemplate(2, layout);
        ZoneList zones;
        brand().getCustomZones(2, zones);
        EXPECT_EQ(zones, kQuarters) << layout;
        DWORD type = 0;
        DWORD value = 0;
        ASSERT_TRUE(templateType(kAocIdentity, type, value));
        EXPECT_EQ(value, 4u) << layout;
    }
    EXPECT_EQ(test::fileText(aocFile()), before);
    // A template with a table takes over, by monitor number or display id.
    brand().applyTemplate(0x10002, 16);
    ZoneList zones;
    brand().getCustomZones(2, zones);
    ZoneList expected;
    VMK::brandLayoutFractions(16, expected);
    EXPECT_EQ(zones, expected);
    DWORD type = 0;
    DWORD value = 0;
    ASSERT_TRUE(templateType(kAocIdentity, type, value));
    EXPECT_EQ(value, 16u);
}

TEST_F(PartitionBrandTest, ATemplateTypeStoredAsTextReadsAsTheQuartersAndIsRewritten)
{
    // Written before the product starts: the monitor has no file, and a template of text type.
    const std::wstring key = L"Software\\Vellmark\\TAVO Monovue\\" + std::wstring(kAocIdentity);
    HKEY created = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr),
              ERROR_SUCCESS);
    const wchar_t text[] = L"16";
    // sizeof(text) includes the terminating null, as REG_SZ data should.
    RegSetValueExW(created, L"TemplateType", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof(text));
    RegCloseKey(created);
    start(test::twoScreens(), test::PartitionKind::Brand);
    ZoneList zones;
    brand().getCustomZones(2, zones);
    // The text "16" is not taken as layout 16: the monitor gets the quarters, and the value is
    // replaced by the DWORD 4.
    EXPECT_EQ(zones, kQuarters);
    DWORD type = 0;
    DWORD value = 0;
    ASSERT_TRUE(templateType(kAocIdentity, type, value));
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(value, 4u);
}

TEST_F(PartitionBrandTest, StoredZonesWinOverTheTemplateAndABrokenFileIsNotRepairedFromTheRegistry)
{
    const std::string halves = "<?xml version=\"1.0\"?><DPSetings><custom><grid left=\"0\" top=\"0\" right=\"0.5\" "
                               "bottom=\"1\"/><grid left=\"0.5\" top=\"0\" right=\"1\" bottom=\"1\"/></custom>"
                               "<custom1/><custom2/><custom3/></DPSetings>";
    writeFile(partitionFolder(test::PartitionKind::Brand) + L"\\dp_setting_DEL40EE (J42MC774133I).xml", halves);
    // The AOC's file holds no valid zone, and an older "CustomGrids" value of one cell exists.
    writeFile(aocFile(), "<?xml version=\"1.0\"?><DPSetings><custom><grid left=\"0.7\" top=\"0\" right=\"0.2\" "
                         "bottom=\"1\"/></custom><custom1/><custom2/><custom3/></DPSetings>");
    const std::wstring gridsKey = L"Software\\Vellmark\\TAVO Monovue\\AOC2270\\ANWG71A000322\\CustomGridFolder";
    HKEY created = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, gridsKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created,
                              nullptr),
              ERROR_SUCCESS);
    // The value is written in the older binary form; the expectations below check that it does not
    // become monitor 2's zones.
    const int32_t grids[] = {2, 0, 0, 1920, 1080, 0, 0, 960, 1080};
    RegSetValueExW(created, L"CustomGrids", 0, REG_BINARY, reinterpret_cast<const BYTE*>(grids), sizeof(grids));
    RegCloseKey(created);

    start(test::twoScreens(), test::PartitionKind::Brand);
    ZoneList zones;
    brand().getCustomZones(1, zones);
    // Monitor 1 takes the halves from its file instead of the quarters template.
    EXPECT_EQ(zones, (ZoneList{{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}}));
    brand().getCustomZones(2, zones);
    // Monitor 2 falls back to the quarters rather than the CustomGrids value.
    EXPECT_EQ(zones, kQuarters);
}

TEST_F(PartitionBrandTest, FactoryZonesAreFourColumnsOrTheLayoutAOneZoneListNames)
{
    start(test::twoScreens(), test::PartitionKind::Brand);
    ZoneList three;
    VMK::brandLayoutFractions(3, three);
    const struct {
        ZoneList in;
        ZoneList out;
    } cases[] = {
        {{}, kColumns},
        {{{3.0f, 0, 0, 0}}, three},
        {{{3.9f, 0.5f, 1, 1}}, three},
        {{{13.0f, 0, 0, 0}}, {}},
        {{{1, 0, 0, 0}, {2, 0, 0, 0}}, kColumns},
    };
    for (const auto& c : cases) {
        ZoneList zones = c.in;
        // getFactoryZones answers true in every case, including the one that yields no zones.
        EXPECT_TRUE(brand().getFactoryZones(1, zones));
        EXPECT_EQ(zones, c.out);
    }
    // Layout 10 has no brand table, so the monitor shows the four columns.
    brand().setLayout(1, 10);
    ZoneList zones;
    brand().getZones(1, zones);
    EXPECT_EQ(zones, kColumns);
}

TEST_F(PartitionBrandTest, TheBrandsPanelAndToolbarMeasures)
{
    start(test::twoScreens(), test::PartitionKind::Brand);
    VMK::IDPCustimization& custom = brand();
    EXPECT_EQ(custom.getCellMargin(), 8);
    EXPECT_EQ(custom.getCellBorder(), 2);
    EXPECT_EQ(custom.getCellGap(), 6);
    EXPECT_EQ(custom.getPanelAlpha(), 192);
    int width = 0;
    int height = 0;
    EXPECT_TRUE(custom.getPanelSize(width, height));
    EXPECT_EQ(width, 270);
    EXPECT_EQ(height, 158);
    // Only buttons 2 to 4 are shown.
    const bool shown[] = {false, true, true, true, false};
    for (int button = 1; button <= 5; ++button)
        EXPECT_EQ(custom.isToolbarButtonShown(button), shown[button - 1]) << button;
}

TEST_F(PartitionBrandTest, TheBrandsToolbarIsLargeWithOnlyUndoSaveAndExit)
{
    start(test::twoScreens(), test::PartitionKind::Brand);
    // The metrics are static and setup() changes them, so the defaults are kept in order to
    // restore them before the last check.
    const VMK::DPToolbarMetrics defaults = VMK::DPEditToolbar::metrics();
    VMK::DPEditToolbar toolbar;
    toolbar.setup(&brand());
    EXPECT_EQ(toolbar.width(), 220);
    EXPECT_EQ(toolbar.height(), 96);
    EXPECT_EQ(VMK::DPEditToolbar::metrics().buttonSize, 64);
    EXPECT_EQ(VMK::DPEditToolbar::metrics().buttonTop, 10);
    struct Case {
        POINT point;
        int button;
    };
    // A button's edges count as hits at both ends; for example, button 2 spans (80, 32) to (140,
    // 96). The later points fall in the gaps between buttons or above them.
    const Case cases[] = {
        {{80, 32}, 2}, {{140, 96}, 2}, {{10, 32}, 3}, {{70, 96}, 3}, {{150, 32}, 4}, {{210, 96}, 4},
        // Where the default toolbar has remove and erase all, and the row above the buttons.
        {{120, 20}, 0}, {{160, 31}, 0}, {{75, 60}, 0}, {{145, 60}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toolbar.hitButton(c.point), c.button) << c.point.x << "," << c.point.y;
    RECT rect{};
    // Buttons 1 and 5 are not shown, so they have no rectangle.
    EXPECT_FALSE(toolbar.button(1, rect));
    EXPECT_FALSE(toolbar.button(5, rect));
    // Without a toolbar nothing changes.
    VMK::DPEditToolbar::metrics() = defaults;
    // With the defaults restored, a null toolbar leaves the width at the default 214.
    brand().setupToolbar(1, nullptr);
    EXPECT_EQ(VMK::DPEditToolbar::metrics().width, 214);
}

} // namespace
