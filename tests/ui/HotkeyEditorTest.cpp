// The hotkey editor of the main dialog: keys pressed in the page while it captures become a
// combination the page sees part by part, and the combinations the page saves are registered
// with Windows through the displays plug-in. The page's requests go through the main dialog's
// external object to the display view model's hotkey members.
#include "MainDialogFixture.h"

#include "support/RegistryWriter.h"
#include "support/SecondProcess.h"

#include <IDisplay.h>
#include <IDisplaySettings.h>
#include <IDisplaySettings3.h>
#include <IPlugin.h>
#include <ProductKey.h>

#include <sim/Desktop.h>
#include <sim/MessageBoxes.h>
#include <sim/Text.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

// The function key Fn.
constexpr int F(int n) { return VK_F1 + n - 1; }
constexpr int kBackslashKey = 0xDC; // the US layout's backslash (OEM 5)

constexpr int kSniperId = 4;
constexpr UINT kCtrlAlt = MOD_CONTROL | MOD_ALT;

struct Key {
    bool down;
    int key;
    bool repeated = false; // the previous-state bit of a held key's auto-repeat
};

Key down(int key) { return {true, key}; }
Key up(int key) { return {false, key}; }
Key repeat(int key) { return {true, key, true}; }

class HotkeyEditorTest : public test::MainDialogTest {
protected:
    void SetUp() override
    {
        // The crosshair and the sniper start without a combination (the brand's defaults are
        // taken only when none is stored), so the keys pressed make the whole combination.
        for (const wchar_t* value : {L"HOTKEY_CICLE_CROSSHAIR", L"HOTKEY_CICLE_CROSSHAIR_VK", L"HOTKEY_CICLE_SNIPER",
                                     L"HOTKEY_CICLE_SNIPER_VK"})
            test::writeRegistryText(HKEY_CURRENT_USER, VMK::kProductKey, value, L"0");
        startSettledProduct();
        installPage();
        openMainDialog();
        mainPage().defineFunction(L"update_Data", [](const auto&) { return S_OK; });
        displays_ = dynamic_cast<VMK::IDisplay*>(product().getPlugin(VMK::kDisplaysPluginId));
        ASSERT_NE(displays_, nullptr);
    }

    // A page call of the hotkeys page ("input_on", ...) through the dialog's external object,
    // and what the dialog does of it.
    void page(const std::wstring& command, const std::wstring& arguments = L"")
    {
        js(L"call", {text(L"hotkeys." + command), text(arguments)});
        settle();
    }
    void settle()
    {
        pumpMain();
        pumpMain(); // what the dialog sends arrives through the presenter's job
    }

    // The keys as the dialog's page window receives them.
    void press(const std::vector<Key>& keys)
    {
        HWND surface = mainPage().innermostWindow();
        for (const Key& k : keys) {
            const LPARAM lParam = (k.repeated ? LPARAM{1} << 30 : 0) | (k.down ? 0 : LPARAM{1} << 31);
            PostMessageW(surface, k.down ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(k.key), lParam);
            settle();
        }
    }

    // Every notice named `name` the page received, parsed, in order.
    std::vector<nlohmann::json> notices(const std::string& name)
    {
        std::vector<nlohmann::json> found;
        for (const auto& call : mainPage().calls()) {
            if (call.function != L"update_Data" || call.arguments.size() != 1)
                continue;
            const auto json = nlohmann::json::parse(sim::toUtf8(call.arguments[0]));
            if (json.value("name", "") == name)
                found.push_back(json);
        }
        return found;
    }
    std::vector<std::string> relayedValues()
    {
        std::vector<std::string> values;
        for (const auto& relay : notices("hotkey.input_relay"))
            values.push_back(relay["value"]);
        return values;
    }

    // Captures the keys for the named hotkey from a fresh start of the capture.
    void capture(const std::wstring& name, const std::vector<Key>& keys)
    {
        page(L"input_on");
        page(L"input_focus", name);
        mainPage().clearCalls();
        press(keys);
    }

    VMK::IDisplaySettings& settings() { return *dynamic_cast<VMK::IDisplaySettings*>(displays_); }
    // True when a press of the combination reaches a registration of the program's.
    bool registered(UINT modifiers, UINT key)
    {
        return machine().component<sim::Desktop>().pressHotkey(modifiers, key);
    }

    VMK::IDisplay* displays_ = nullptr;
};

TEST_F(HotkeyEditorTest, KeysBecomeTheCombinationThePageSeesPartByPart)
{
    struct Case {
        const char* name;
        std::vector<Key> keys;
        std::vector<std::string> values; // relayed, in order
        // The last relay.
        std::string mod1, mod2, vk, valid, finish;
    };
    const Case cases[] = {
        {"CtrlAltF1", {down(VK_CONTROL), down(VK_MENU), down(VK_F1), up(VK_F1)},
         {"CTRL+", "CTRL+ALT+", "CTRL+ALT+F1", "CTRL+ALT+F1"}, "CTRL", "ALT", "F1", "1", "1"},
        {"CtrlAlone", {down(VK_CONTROL), up(VK_CONTROL)}, {"CTRL+", "None"}, "None", "", "None", "0", "0"},
        // Alt let go and pressed again while Ctrl is held.
        {"AltPressedAgain",
         {down(VK_CONTROL), down(VK_MENU), up(VK_MENU), down(VK_MENU), down(VK_F1), up(VK_F1)},
         {"CTRL+", "CTRL+ALT+", "None", "CTRL+ALT+", "CTRL+ALT+F1", "CTRL+ALT+F1"}, "CTRL", "ALT", "F1", "1", "1"},
        // A held modifier's auto-repeat is no second press.
        {"HeldModifiersRepeat",
         {down(VK_CONTROL), repeat(VK_CONTROL), down(VK_MENU), repeat(VK_MENU), down(F(2)), up(F(2))},
         {"CTRL+", "CTRL+ALT+", "CTRL+ALT+F2", "CTRL+ALT+F2"}, "CTRL", "ALT", "F2", "1", "1"},
        // One modifier is no hotkey the save would take.
        {"CtrlF1", {down(VK_CONTROL), down(VK_F1), up(VK_F1)}, {"CTRL+", "CTRL+F1", "CTRL+F1"}, "CTRL", "", "F1",
         "0", "0"},
        {"RightArrowNotKeypad6", {down(VK_SHIFT), down(VK_CONTROL), down(VK_RIGHT)},
         {"SHIFT+", "SHIFT+CTRL+", "SHIFT+CTRL+Right"}, "SHIFT", "CTRL", "Right", "1", "0"},
        {"Backslash", {down(VK_CONTROL), down(VK_MENU), down(kBackslashKey)}, {"CTRL+", "CTRL+ALT+", "CTRL+ALT+\\"},
         "CTRL", "ALT", "\\", "1", "0"},
    };
    for (const Case& c : cases) {
        capture(L"crosshair_switch", c.keys);
        EXPECT_EQ(relayedValues(), c.values) << c.name;
        const auto relays = notices("hotkey.input_relay");
        ASSERT_FALSE(relays.empty()) << c.name;
        const auto& last = relays.back();
        EXPECT_EQ(last["supported"], "1") << c.name;
        EXPECT_EQ(last["input_name"], "crosshair_switch") << c.name;
        EXPECT_EQ(last["mod1"], c.mod1) << c.name;
        EXPECT_EQ(last["mod2"], c.mod2) << c.name;
        EXPECT_EQ(last["vk"], c.vk) << c.name;
        EXPECT_EQ(last["valid"], c.valid) << c.name;
        EXPECT_EQ(last["finish"], c.finish) << c.name;
    }
}

TEST_F(HotkeyEditorTest, TheModifierThatEndedOneHotkeyStartsTheNext)
{
    capture(L"sniper_switch", {down(VK_CONTROL), down(VK_MENU), down(VK_F1), up(VK_F1), up(VK_MENU), up(VK_CONTROL)});
    page(L"input_focus", L"crosshair_switch");
    mainPage().clearCalls();
    press({down(VK_MENU), down(VK_CONTROL), down(F(2)), up(F(2))});
    const auto relays = notices("hotkey.input_relay");
    ASSERT_FALSE(relays.empty());
    EXPECT_EQ(relays.back()["value"], "ALT+CTRL+F2");
    EXPECT_EQ(relays.back()["valid"], "1");
    EXPECT_EQ(relays.back()["finish"], "1");
}

TEST_F(HotkeyEditorTest, KeysReachThePageAgainOnceTheCaptureEnds)
{
    page(L"input_on");
    EXPECT_EQ(notices("hotkey.on").back()["value"], "1");
    page(L"input_off");
    EXPECT_EQ(notices("hotkey.on").back()["value"], "0");
    page(L"input_focus", L"crosshair_switch");
    mainPage().clearCalls();
    press({down(VK_CONTROL), down(VK_F1)});
    EXPECT_TRUE(notices("hotkey.input_relay").empty());
}

TEST_F(HotkeyEditorTest, ASaveStopsAtTheFirstHotkeyWithoutASecondModifier)
{
    // The sniper's stored combination has one modifier.
    ASSERT_TRUE(settings().registerHotkey(kSniperId, MOD_CONTROL, F(7), L"sniper_switch"));
    struct Case {
        const wchar_t* names;
        bool crosshairSaved;
    };
    const Case cases[] = {
        {L"sniper_switch,crosshair_switch", false},                   // the first has one modifier
        {L"color_mode_switch,sniper_switch,crosshair_switch", false}, // nothing after it either
        {L"crosshair_switch,sniper_switch", true},                    // the first only
    };
    for (const Case& c : cases) {
        capture(L"crosshair_switch", {down(VK_CONTROL), down(VK_MENU), down(F(6)), up(F(6)), up(VK_MENU), up(VK_CONTROL)});
        page(L"input_save", c.names);
        EXPECT_EQ(registered(kCtrlAlt, F(6)), c.crosshairSaved) << sim::toUtf8(c.names);
    }
    EXPECT_TRUE(registered(MOD_CONTROL, F(7))) << "the one-modifier hotkey stays as it was";
    EXPECT_TRUE(machine().component<sim::MessageBoxes>().shown().empty());
}

TEST_F(HotkeyEditorTest, ACombinationAnotherHotkeyUsesIsRefusedAtKeyDown)
{
    capture(L"sniper_switch", {down(VK_CONTROL), down(VK_MENU), down(VK_F1), up(VK_F1)});
    page(L"input_save", L"sniper_switch");
    page(L"input_focus", L"crosshair_switch");
    mainPage().clearCalls();
    press({up(VK_MENU), up(VK_CONTROL), down(VK_CONTROL), down(VK_MENU), down(F(2)), down(VK_F1)});
    const auto relays = notices("hotkey.input_relay");
    ASSERT_FALSE(relays.empty());
    EXPECT_EQ(relays.back()["value"], "CTRL+ALT+F2") << "the previous key comes back";
    EXPECT_EQ(relays.back()["valid"], "0");
    EXPECT_EQ(relays.back()["finish"], "0");
}

TEST_F(HotkeyEditorTest, ACombinationWindowsRefusesShowsTheMessageBoxAndStaysNotValid)
{
    // Another program holds Ctrl+Alt+F9.
    ASSERT_TRUE(machine().component<sim::Desktop>().claimHotkey(kCtrlAlt, F(9), 4242, 77));
    capture(L"crosshair_switch", {down(VK_CONTROL), down(VK_MENU), down(F(9)), up(F(9))});
    ASSERT_EQ(notices("hotkey.input_relay").back()["valid"], "1");
    page(L"input_save", L"crosshair_switch");
    const auto boxes = machine().component<sim::MessageBoxes>().shown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, 0u);
    EXPECT_EQ(boxes[0].text, L"This Hot Key combination is already in use. Please choose another combination.");
    EXPECT_EQ(boxes[0].caption, L"Error");
    EXPECT_EQ(boxes[0].type, 0x10u);
    EXPECT_EQ(notices("hotkey.input_relay").back()["valid"], "0");
}

// The second process only posts: it starts no product of its own.
class HotkeySaveFromAnotherProcessTest : public HotkeyEditorTest {
protected:
    void SetUp() override
    {
        if (test::SecondProcess::role().empty())
            HotkeyEditorTest::SetUp();
    }
};

TEST_F(HotkeySaveFromAnotherProcessTest, NamesNoMemoryAndLeavesTheDialogRunning)
{
    if (test::SecondProcess::role() == "poster") {
        test::SecondProcess::joinMachine();
        const auto dialog = reinterpret_cast<HWND>(std::stoull(test::SecondProcess::arguments().at(0)));
        // Pointers and numbers this process could never have been handed as tickets.
        for (const LPARAM lParam : {LPARAM{0}, LPARAM{1}, LPARAM{0x12345678}, LPARAM{-1}})
            EXPECT_TRUE(PostMessageW(dialog, WM_COMMAND, 3267, lParam));
        test::SecondProcess::report("posted");
        return;
    }
    capture(L"crosshair_switch", {down(VK_CONTROL), down(VK_MENU), down(F(3)), up(F(3))});
    const auto window = std::to_string(reinterpret_cast<uintptr_t>(mainDialog().hwnd()));
    const auto outcome = test::SecondProcess::run("poster", {window});
    ASSERT_EQ(outcome.exitCode, 0);
    ASSERT_EQ(outcome.report, "posted\n");
    // The posts come in through the session's socket.
    EXPECT_TRUE(test::waitUntil([&] {
        settle();
        const auto lines = debugLines();
        return std::count(lines.begin(), lines.end(), L"A hotkey save without a waiting ticket was dropped\n") == 4;
    }));
    EXPECT_FALSE(mainDialog().isEnded());
    EXPECT_TRUE(IsWindow(mainDialog().hwnd()));
    EXPECT_FALSE(registered(kCtrlAlt, F(3))) << "no save ran";
    page(L"input_save", L"crosshair_switch");
    EXPECT_TRUE(registered(kCtrlAlt, F(3)));
}

} // namespace
