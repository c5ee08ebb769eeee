// Monitor names for menus and pages, and the partition reached through the process's product.
#include "PartitionFixture.h"

#include "support/DisplayDefaults.h"

#include <DPPlugin_TAVO.h>
#include <IDesktopPartition.h>
#include <PartitionAccess.h>
#include <PartitionServices.h>
#include <ScreenUtil.h>

#include <gtest/gtest.h>

namespace {

// Displays by id; screens in list order.
class NamedDisplays : public test::DisplayDefaults {
public:
    // Every known display, found by id in getDisplayInfo however small screenCount is.
    std::vector<VMK::DisplayInfo> records;
    // Only the first screenCount records are reported as screens. A test can change how many
    // screens the name code sees without touching the records.
    int screenCount = 1;

    // Matches by id alone, so inactive records are found too.
    bool getDisplayInfo(DWORD display, VMK::DisplayInfo& record) override
    {
        for (const auto& held : records) {
            if (static_cast<DWORD>(held.displayId) == display) {
                record = held;
                return true;
            }
        }
        return false;
    }
    bool getScreenInfos(std::list<VMK::DisplayInfo>& screens) override
    {
        screens.clear();
        for (int i = 0; i < screenCount && i < static_cast<int>(records.size()); ++i)
            screens.push_back(records[static_cast<size_t>(i)]);
        return !screens.empty();
    }
    // A 1-based position over all records, not only the reported screens; unknown ids give 1.
    int getScreenIndex(DWORD display) override
    {
        for (size_t i = 0; i < records.size(); ++i) {
            if (static_cast<DWORD>(records[i].displayId) == display)
                return static_cast<int>(i) + 1;
        }
        return 1;
    }
};

// The model id stays empty, so names depend only on monitor name, serial and active state.
VMK::DisplayInfo named(DWORD id, const std::wstring& name, const std::wstring& serial, bool active = true)
{
    VMK::DisplayInfo record;
    record.displayId = static_cast<int32_t>(id);
    record.monitorName = name;
    record.serialNumber = serial;
    record.isActive = active;
    return record;
}

TEST(ScreenUtilTest, NamesCarryTheSerialAndTheScreenNumberWhenThereAreSeveral)
{
    NamedDisplays displays;
    displays.records = {named(0x10001, L"M0", L"S0"), named(0x10002, L"M1", L"S1"), named(0x10003, L"", L"S3"),
                        named(0x10004, L"M4", L""), named(0x10005, L"M5", L"S5", false)};
    VMK::ScreenUtil util(&displays);
    // The cases cover a single screen giving "name(serial)" and several screens adding the screen
    // number. An empty name gives the generic text and an empty serial drops the parentheses.
    // Inactive or unknown ids give an empty name.
    const struct {
        int screens;
        DWORD display;
        const wchar_t* name;
    } cases[] = {
        {1, 0x10002, L"M1(S1)"},
        {2, 0x10002, L"2 - M1(S1)"},
        {1, 0x10003, L"Generic Display"},
        {1, 0x10004, L"M4"},
        {2, 0x10005, L""},  // inactive
        {2, 0x10009, L""},  // unknown
    };
    for (const auto& c : cases) {
        displays.screenCount = c.screens;
        // Preset so each case proves displayName overwrites its output, even with an empty string.
        std::wstring name = L"stale";
        util.displayName(c.display, name);
        EXPECT_EQ(name, c.name) << std::hex << c.display;
    }
}

TEST(ScreenUtilTest, ANameIsCutAtItsLimit)
{
    NamedDisplays displays;
    // A 400-character name comes back cut to 300 characters.
    displays.records = {named(0x10001, std::wstring(400, L'x'), L"S")};
    VMK::ScreenUtil util(&displays);
    std::wstring name;
    util.displayName(0x10001, name);
    EXPECT_EQ(name.size(), 300u);
}

TEST(PartitionAccessTest, WithoutAProductEveryHelperAnswersNothing)
{
    // No product exists in this process, so each process-wide helper gets its fallback result.
    EXPECT_EQ(VMK::partitionInterface(), nullptr);
    EXPECT_FALSE(VMK::isPartitionEnabled());
    EXPECT_EQ(VMK::getPartitionFlags(0), 0u);
    EXPECT_FALSE(VMK::setPartitionLayout(1, 2));
    VMK::destroyWindowListBitmaps(); // an empty list
}

class PartitionAccessWithProductTest : public test::PartitionTest {};

TEST_F(PartitionAccessWithProductTest, TheHelpersReachTheProductsPartition)
{
    // The branded kind is started so the process-wide helpers find this fixture's product. The
    // flag value for screen 1 is compared exactly as given.
    start(test::twoScreens(), test::PartitionKind::Brand);
    ASSERT_EQ(VMK::partitionInterface(), static_cast<VMK::IDesktopPartition*>(&partition()));
    EXPECT_EQ(VMK::getPartitionFlags(1), 0x9004u);
    // The partition starts disabled. Enabling it through the plug-in shows through the helper, and
    // a layout set through the helper reads back from the plug-in.
    EXPECT_FALSE(VMK::isPartitionEnabled());
    partition().setEnabled(true);
    EXPECT_TRUE(VMK::isPartitionEnabled());
    EXPECT_TRUE(VMK::setPartitionLayout(2, 16));
    EXPECT_EQ(partition().getLayout(2), 16);
}

} // namespace

namespace {

// The program's own string table holds the menu texts; no language library is loaded.
constexpr const char* kProgramWithTexts = R"(<machine name="texts">
  <system program="C:\Program Files (x86)\Vellmark\TAVO Monovue\Monovue.exe"/>
  <disk>
    <file path="C:\Program Files (x86)\Vellmark\TAVO Monovue\Monovue.exe">
      <string id="126">Identify Partition</string>
    </file>
  </disk>
</machine>)";

class PartitionTextsTest : public test::MachineTest {
protected:
    // The machine description provides string 126 only, so 127 has no entry anywhere.
    PartitionTextsTest() : MachineTest(1.0, kProgramWithTexts) {}
};

TEST_F(PartitionTextsTest, MenuTextsComeFromTheStringTableOrAreEmpty)
{
    std::wstring text = L"stale";
    // The returned pointer and the output string must both carry the text. A missing id empties
    // both and replaces the earlier value.
    EXPECT_STREQ(VMK::LoadResText(126, text), L"Identify Partition");
    EXPECT_EQ(text, L"Identify Partition");
    EXPECT_STREQ(VMK::LoadResText(127, text), L"");
    EXPECT_TRUE(text.empty());
}

} // namespace
