// The rules of one display's set of presets.
#include <DisplayPresets.h>

#include <gtest/gtest.h>

namespace {

using VMK::DisplayPresets;
using VMK::VcpPairs;

TEST(DisplayPresetsTest, ANewSetHoldsOnlyTheFactoryDefaultThatRestoresTheMonitor)
{
    const DisplayPresets presets;
    // The list starts non-empty to show that `getNames` replaces its contents instead of
    // appending.
    std::list<std::wstring> names{L"stale"};
    EXPECT_TRUE(presets.getNames(names));
    EXPECT_EQ(names, std::list<std::wstring>{L"Factory Default"});
    // Returns false when only the factory default exists, and still clears the list.
    EXPECT_FALSE(presets.getUserNames(names));
    EXPECT_TRUE(names.empty());
    VcpPairs pairs;
    ASSERT_TRUE(presets.getPairs(L"Factory Default", pairs));
    // The factory default holds the single pair of code 0x04 with value 1.
    EXPECT_EQ(pairs, (VcpPairs{{0x04, 1}}));
    std::wstring defaultName = L"x";
    // With no default set, the call returns false and empties the string passed in.
    EXPECT_FALSE(presets.getDefaultPreset(defaultName));
    EXPECT_TRUE(defaultName.empty());
    EXPECT_FALSE(presets.isLoaded());
    EXPECT_EQ(presets.count(), 1);
}

TEST(DisplayPresetsTest, TheFactoryDefaultCannotBeRemovedOrChanged)
{
    DisplayPresets presets;
    EXPECT_FALSE(presets.remove(L"Factory Default"));
    // The call reports success, but the factory default's pairs stay as they were.
    EXPECT_TRUE(presets.setPairs(L"Factory Default", {{0x10, 5}}));
    VcpPairs pairs;
    presets.getPairs(L"Factory Default", pairs);
    EXPECT_EQ(pairs, (VcpPairs{{0x04, 1}}));
    EXPECT_FALSE(presets.remove(L"absent"));
}

TEST(DisplayPresetsTest, NamesSortByCharacterCodeAndMatchCaseSensitively)
{
    DisplayPresets presets;
    presets.setPairs(L"alpha", {{0x10, 1}});
    presets.setPairs(L"Zeta", {{0x10, 2}});
    std::list<std::wstring> names;
    presets.getUserNames(names);
    // Ordering is by character code: 'Z' (0x5A) comes before 'a' (0x61).
    EXPECT_EQ(names, (std::list<std::wstring>{L"Zeta", L"alpha"}));
    EXPECT_TRUE(presets.contains(L"alpha"));
    EXPECT_FALSE(presets.contains(L"Alpha"));
}

TEST(DisplayPresetsTest, TheDefaultMustNameAPresetButOutlivesItsRemoval)
{
    DisplayPresets presets;
    EXPECT_FALSE(presets.setDefaultPreset(L"Game"));
    presets.setPairs(L"Game", {{0x10, 80}, {0x12, 60}});
    EXPECT_TRUE(presets.setDefaultPreset(L"Game"));
    // Removing the preset leaves the default name in place; only setting an empty name clears it.
    EXPECT_TRUE(presets.remove(L"Game"));
    std::wstring defaultName;
    EXPECT_TRUE(presets.getDefaultPreset(defaultName));
    EXPECT_EQ(defaultName, L"Game");
    EXPECT_TRUE(presets.setDefaultPreset(L""));
    EXPECT_FALSE(presets.getDefaultPreset(defaultName));
}

TEST(DisplayPresetsTest, ResetKeepsTheDefaultName)
{
    DisplayPresets presets;
    presets.setPairs(L"Game", {{0x10, 80}});
    presets.setDefaultPreset(L"Game");
    // Reset drops the user presets, bringing the count back to 1, but keeps the default name.
    presets.reset();
    EXPECT_EQ(presets.count(), 1);
    std::wstring defaultName;
    EXPECT_TRUE(presets.getDefaultPreset(defaultName));
    EXPECT_EQ(defaultName, L"Game");
}

} // namespace
