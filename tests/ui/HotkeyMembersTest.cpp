// The hotkeys page's members of the display view model over the program's displays plug-in: the
// user's switch for all hotkeys in its one-byte form, the features' switches and cycle lists,
// and the readable combinations, with what bad page input gets.
#include "UiFixture.h"

#include "support/RegistryWriter.h"

#include <IDisplay.h>
#include <IDisplaySettings.h>
#include <IPlugin.h>
#include <ProductKey.h>
#include <hotkeys/HotkeyMembers.h>

#include <sim/Desktop.h>
#include <sim/Registry.h>
#include <sim/Text.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// The function key Fn.
constexpr int F(int n) { return VK_F1 + n - 1; }

constexpr const wchar_t* kSwitch = L"EnableHotkey";

class HotkeyMembersTest : public test::UiTest {
protected:
    void SetUp() override
    {
        // No feature hotkey has a combination: the brand's defaults are taken only when none
        // is stored.
        for (const wchar_t* value :
             {L"HOTKEY_CICLE_COLOR_MODE_MOD", L"HOTKEY_CICLE_COLOR_MODE_VK", L"HOTKEY_CICLE_CROSSHAIR",
              L"HOTKEY_CICLE_CROSSHAIR_VK", L"HOTKEY_CICLE_SNIPER", L"HOTKEY_CICLE_SNIPER_VK", L"HOTKEY_CICLE_DARKLIFT",
              L"HOTKEY_CICLE_DARKLIFT_VK", L"HOTKEY_CICLE_SNIPER_NIGHT_VISION", L"HOTKEY_CICLE_SNIPER_NIGHT_VISION_VK"})
            test::writeRegistryText(HKEY_CURRENT_USER, VMK::kProductKey, value, L"0");
        startProduct();
        displays_ = dynamic_cast<VMK::IDisplay*>(product().getPlugin(VMK::kDisplaysPluginId));
        ASSERT_NE(displays_, nullptr);
        members_ = std::make_unique<VMK::HotkeyMembers>(displays_);
    }

    // The reply's "value", or "<refused>".
    std::string get(const std::wstring& member)
    {
        std::wstring out;
        if (!members_->getData(member, out).value_or(false))
            return "<refused>";
        return nlohmann::json::parse(sim::toUtf8(out))["value"];
    }
    bool set(const std::wstring& member, const std::wstring& value)
    {
        return members_->setData(member, value).value_or(false);
    }
    static void storeSwitch(DWORD type, const std::vector<BYTE>& data)
    {
        test::writeRegistryValue(HKEY_CURRENT_USER, VMK::kProductKey, kSwitch, type, data);
    }
    static std::pair<DWORD, std::vector<BYTE>> storedSwitch()
    {
        return test::readRegistryValue(HKEY_CURRENT_USER, VMK::kProductKey, kSwitch);
    }

    VMK::IDisplay* displays_ = nullptr;
    std::unique_ptr<VMK::HotkeyMembers> members_;
};

TEST_F(HotkeyMembersTest, TheSwitchIsOnOnlyAsOneByteHolding1)
{
    EXPECT_EQ(get(L"enabled"), "0") << "missing";
    struct Case {
        const char* name;
        DWORD type;
        std::vector<BYTE> data;
        const char* reads;
    };
    const Case cases[] = {
        {"OneByte1", REG_DWORD, {1}, "1"},
        {"OneByte0", REG_DWORD, {0}, "0"},
        {"FourBytes1", REG_DWORD, {1, 0, 0, 0}, "0"},
        {"OneByte2", REG_DWORD, {2}, "0"},
        {"Binary1", REG_BINARY, {1}, "0"},
        {"Empty", REG_DWORD, {}, "0"},
    };
    for (const Case& c : cases) {
        storeSwitch(c.type, c.data);
        EXPECT_EQ(get(L"enabled"), c.reads) << c.name;
    }

    // Written back in the same one-byte form; only "1" switches on.
    for (const auto& [value, byte] : std::vector<std::pair<std::wstring, BYTE>>{
             {L"1", 1}, {L"0", 0}, {L"on", 0}, {L"01", 1}, {L"1.5", 0}}) {
        EXPECT_TRUE(set(L"enabled", value)) << sim::toUtf8(value);
        EXPECT_EQ(storedSwitch(), std::make_pair(DWORD{REG_DWORD}, std::vector<BYTE>{byte})) << sim::toUtf8(value);
    }
}

TEST_F(HotkeyMembersTest, CombosListTheFiveNamesInTableOrder)
{
    std::wstring out;
    ASSERT_TRUE(members_->collectHotkeyCombos(out));
    auto combos = nlohmann::ordered_json::parse(sim::toUtf8(out));
    EXPECT_EQ(combos["name"], "hotkey.combos");
    EXPECT_EQ(combos["supported"], "1");
    const std::vector<std::string> order = {"color_mode_switch", "crosshair_switch", "darklift_switch",
                                            "sniper_night_vision_switch", "sniper_switch"};
    std::vector<std::string> names;
    for (const auto& [name, combination] : combos["hotkeys"].items()) {
        names.push_back(name);
        EXPECT_EQ(combination, nlohmann::ordered_json({{"value", ""}, {"supported", "1"}})) << name;
    }
    EXPECT_EQ(names, order);

    auto& settings = *dynamic_cast<VMK::IDisplaySettings*>(displays_);
    ASSERT_TRUE(settings.registerHotkey(3, MOD_CONTROL | MOD_ALT, F(3), L"crosshair_switch"));
    ASSERT_TRUE(members_->getData(L"combos", out).value_or(false));
    combos = nlohmann::ordered_json::parse(sim::toUtf8(out));
    EXPECT_EQ(combos["hotkeys"]["crosshair_switch"]["value"], "Ctrl + Alt + F3");
    EXPECT_EQ(combos["hotkeys"]["sniper_switch"]["value"], "");
}

TEST_F(HotkeyMembersTest, CycleListsAndSwitchesTakeOnlyWholeNumbers)
{
    struct Case {
        const wchar_t* member;
        const wchar_t* value;
        bool answer;
        const char* crosshairList; // afterwards
    };
    const Case cases[] = {
        {L"add_crosshair", L"3", true, "3"},
        {L"add_crosshair", L"12", true, "3,12"},
        {L"add_crosshair", L"abc", false, "3,12"},
        {L"add_crosshair", L"", false, "3,12"},
        {L"add_crosshair", L"4x", false, "3,12"},
        {L"add_crosshair", L"99999999999", false, "3,12"},
        {L"remove_crosshair", L"x", false, "3,12"},
        {L"remove_crosshair", L"3", true, "12"},
        {L"add_sniper", L"7", true, "12"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(set(c.member, c.value), c.answer) << sim::toUtf8(c.member) << " " << sim::toUtf8(c.value);
        EXPECT_EQ(get(L"crosshairlist"), c.crosshairList) << sim::toUtf8(c.member) << " " << sim::toUtf8(c.value);
    }
    EXPECT_EQ(get(L"sniperlist"), "7");
    EXPECT_EQ(get(L"dwarkliftlist"), "");

    for (const wchar_t* feature : {L"colormode", L"crosshair", L"sniper", L"darklift", L"sniperNightVision"}) {
        const std::wstring member = std::wstring(L"enable_") + feature;
        EXPECT_TRUE(set(member, L"0"));
        EXPECT_EQ(get(member), "0") << sim::toUtf8(feature);
        EXPECT_TRUE(set(member, L"1"));
        EXPECT_EQ(get(member), "1") << sim::toUtf8(feature);
    }
    std::wstring out;
    EXPECT_FALSE(members_->getData(L"enable_other", out).has_value()) << "not a hotkey member";
}

// A value a hotkey would write to the monitor: a byte, or for the sniper and its night vision
// the second byte the brand gives their values too (up to 0x304 and 0x302); the DELL lists none
// of the features' codes, so no list of its own narrows them.
TEST_F(HotkeyMembersTest, ACycleValueIsOneTheHotkeyCanWrite)
{
    const struct {
        const wchar_t* feature;
        const wchar_t* value;
        const wchar_t* refusal; // empty: added
    } cases[] = {
        {L"colormode", L"255", L""},
        {L"colormode", L"256", L"256 is outside the range 0 to 255."},
        {L"darklift", L"-1", L"-1 is outside the range 0 to 255."},
        {L"crosshair", L"1e30", L"\u201C1e30\u201D is not a whole number."},
        {L"sniper", L"772", L""},
        {L"sniper", L"773", L"773 is outside the range 0 to 772."},
        {L"sniperNightVision", L"770", L""},
        {L"sniperNightVision", L"771", L"771 is outside the range 0 to 770."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(sim::toUtf8(std::wstring(c.feature) + L" " + c.value));
        VMK::HotkeyMembers members(displays_);
        EXPECT_EQ(members.setData(std::wstring(L"add_") + c.feature, c.value), std::optional<bool>(!*c.refusal));
        EXPECT_EQ(members.refusal(), c.refusal);
    }
    EXPECT_EQ(get(L"playtonelist"), "255");
    EXPECT_EQ(get(L"sniperlist"), "772");
    EXPECT_EQ(get(L"sniperNightVisionlist"), "770");
    EXPECT_EQ(get(L"crosshairlist"), "");
}

// With the settings refusing every change, a change stays as it was and the refusal says why;
// a removal is told as the value field's, where the value was typed.
TEST_F(HotkeyMembersTest, AChangeTheSettingsRefuseStaysAsItWasAndIsTold)
{
    ASSERT_TRUE(set(L"add_crosshair", L"3"));
    ASSERT_TRUE(set(L"enabled", L"1"));
    machine().component<sim::Registry>().refuseChanges(true);
    const struct {
        const wchar_t* member;
        const wchar_t* value;
        const wchar_t* setting; // the refusal's, when not the member's
        const wchar_t* read;
        const char* stays;
    } cases[] = {
        {L"add_crosshair", L"12", L"", L"crosshairlist", "3"},
        {L"remove_crosshair", L"3", L"hotkeys.add_crosshair", L"crosshairlist", "3"},
        {L"enable_crosshair", L"0", L"", L"enable_crosshair", "1"},
        {L"enabled", L"0", L"", L"enabled", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(sim::toUtf8(std::wstring(c.member) + L" " + c.value));
        VMK::HotkeyMembers members(displays_);
        EXPECT_EQ(members.setData(c.member, c.value), std::optional<bool>(false));
        EXPECT_EQ(members.refusal(), L"the settings could not be stored.");
        EXPECT_EQ(members.refusedSetting(), c.setting);
        EXPECT_EQ(get(c.read), c.stays);
    }
    machine().component<sim::Registry>().refuseChanges(false);
    VMK::HotkeyMembers members(displays_);
    EXPECT_EQ(members.setData(L"enable_crosshair", L"0"), std::optional<bool>(true));
    EXPECT_EQ(members.refusal(), L"");
    EXPECT_EQ(get(L"enable_crosshair"), "0");
}

// A combination another program holds, or one whose settings were not written, says so in the
// readable combinations, with the store's reason.
TEST_F(HotkeyMembersTest, CombosTellAHotkeyNotRegisteredOrNotStored)
{
    auto& settings = *dynamic_cast<VMK::IDisplaySettings*>(displays_);
    ASSERT_TRUE(machine().component<sim::Desktop>().claimHotkey(MOD_CONTROL | MOD_ALT, F(4), 4242, 0x4242));
    EXPECT_FALSE(settings.registerHotkey(4, MOD_CONTROL | MOD_ALT, F(4), L"sniper_switch"));
    machine().component<sim::Registry>().refuseChanges(true);
    EXPECT_TRUE(settings.registerHotkey(3, MOD_CONTROL | MOD_ALT, F(3), L"crosshair_switch"));
    machine().component<sim::Registry>().refuseChanges(false);
    ASSERT_TRUE(settings.registerHotkey(5, MOD_CONTROL | MOD_ALT, F(5), L"darklift_switch"));

    std::wstring out;
    ASSERT_TRUE(members_->collectHotkeyCombos(out));
    const auto combos = nlohmann::ordered_json::parse(sim::toUtf8(out))["hotkeys"];
    EXPECT_EQ(combos["sniper_switch"],
              nlohmann::ordered_json({{"value", "Ctrl + Alt + F4"}, {"supported", "1"}, {"registered", "0"}, {"stored", "1"}}));
    EXPECT_EQ(combos["crosshair_switch"],
              nlohmann::ordered_json({{"value", "Ctrl + Alt + F3"},
                                      {"supported", "1"},
                                      {"registered", "1"},
                                      {"stored", "0"},
                                      {"reason", "the settings could not be stored."}}));
    EXPECT_EQ(combos["darklift_switch"],
              nlohmann::ordered_json({{"value", "Ctrl + Alt + F5"}, {"supported", "1"}, {"registered", "1"}, {"stored", "1"}}));
}

TEST_F(HotkeyMembersTest, ANameNotInTheTableIsIgnored)
{
    EXPECT_EQ(members_->call(L"input_focus", L"crosshair_swich"), std::optional<bool>(false));
    EXPECT_EQ(members_->call(L"input_other", L""), std::nullopt);
    std::wstring out;
    ASSERT_TRUE(members_->collectHotkeyCombos(out));
    EXPECT_EQ(nlohmann::json::parse(sim::toUtf8(out))["hotkeys"].size(), 5u) << "the table never grows";
}

} // namespace
