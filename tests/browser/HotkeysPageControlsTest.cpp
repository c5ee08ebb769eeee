// The Hotkeys page used as a person uses it, on the default machine: the switch of each
// feature's hotkey, the values each cycles through added and taken out, a capture cancelled,
// the combination shown while it is pressed as it reads once saved, and the display-mode
// hotkeys chosen and applied, each followed into the displays plug-in.
#include "PageControls.h"

#include "support/RegistryWriter.h"

#include <IDisplay.h>
#include <IDisplaySettings.h>
#include <IDisplaySettings3.h>
#include <IPlugin.h>
#include <ProductKey.h>
#include <hotkeys/HotkeySwitch.h>
#include <presenter/CurrentProduct.h>

#include <sim/Desktop.h>
#include <sim/Registry.h>
#include <sim/Text.h>

namespace test {
namespace {

// The page's names of the five features, in the plug-in's order.
const char* const kFeatures[] = {"colormode", "crosshair", "sniper", "darklift", "sniperNightVision"};

class HotkeysPageControlsTest : public PageControlsTest {
protected:
    std::wstring cycleList(int feature)
    {
        std::wstring list;
        features_->getCycleList(feature, list);
        return list;
    }
    static bool listHas(const std::wstring& list, const std::wstring& value)
    {
        return (L"," + list + L",").find(L"," + value + L",") != std::wstring::npos;
    }

    // True once the element's text, trimmed, is `wanted`, displayed unless it is empty.
    bool shows(const std::string& id, const std::string& wanted)
    {
        return chromium().waitFor("((e) => (" + std::string(wanted.empty() ? "true" : "e.checkVisibility()") +
                                  ") && e.textContent.trim() === " + nlohmann::json(wanted).dump() +
                                  ")(document.getElementById('" + id + "'))");
    }
    // The switch of every hotkey, as the settings keep it.
    bool hotkeysOn() { return VMK::ReadHotkeySwitch(); }
    bool switchedOn(int feature)
    {
        bool on = false;
        return features_->isHotkeyEnabled(feature, &on) && on;
    }

    VMK::IDisplaySettings3* features_ = nullptr;
};

TEST_F(HotkeysPageControlsTest, EachFeaturesSwitchAndValuesTheCaptureAndTheDisplayHotkeysReachThePlugin)
{
    OPEN_SHELL();
    features_ = VMK::currentPlugin<VMK::IDisplaySettings3>(VMK::kDisplaysPluginId);
    auto* settings = VMK::currentPlugin<VMK::IDisplaySettings>(VMK::kDisplaysPluginId);
    ASSERT_NE(features_, nullptr);
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(showPage("hotkeys"));
    ASSERT_TRUE(chromium().waitFor("document.getElementById('hotkey-combo-crosshair').textContent === 'Ctrl + Alt + P'"))
        << text("page-hotkeys");

    for (int feature = 0; feature < 5; ++feature) {
        const std::string name = kFeatures[feature];
        SCOPED_TRACE(name);
        // Its switch, clicked off and on again.
        bool before = false;
        ASSERT_TRUE(features_->isHotkeyEnabled(feature, &before));
        ASSERT_TRUE(chromium().waitFor("!document.getElementById('hotkey-enable-" + name + "').disabled"));
        for (bool expected : {!before, before}) {
            chromium().click("#hotkey-enable-" + name);
            EXPECT_TRUE(settles([&] {
                bool on = !expected;
                return features_->isHotkeyEnabled(feature, &on) && on == expected;
            }));
        }
        // A value typed and added, then taken out again; the colour mode one the DELL lists.
        const std::wstring value = feature == 0 ? L"5" : std::to_wstring(200 + feature);
        typeInto("hotkey-value-" + name, std::string(value.begin(), value.end()));
        chromium().click("#hotkey-add-" + name);
        EXPECT_TRUE(settles([&] { return listHas(cycleList(feature), value); })) << std::string(value.begin(), value.end());
        EXPECT_TRUE(chromium().waitFor("(',' + document.getElementById('hotkey-list-" + name +
                                       "').textContent.replace(/ /g, '') + ',').includes('," +
                                       std::string(value.begin(), value.end()) + ",')"))
            << text("hotkey-list-" + name);
        chromium().click("#hotkey-remove-" + name);
        EXPECT_TRUE(settles([&] { return !listHas(cycleList(feature), value); }));
    }

    // A value the hotkey could not write is refused and named on the status line, the list
    // kept: a colour mode the DELL does not list, a Darklift value beyond a byte (the DELL lists
    // none), text that is no number. The next value taken clears the line.
    const std::wstring modesBefore = cycleList(0);
    const std::wstring darkliftBefore = cycleList(3);
    const struct {
        const char* feature;
        const char* title;
        const char* typed;
        const char* reason;
    } refused[] = {
        {"colormode", "Colour mode", "200", "200 is not one of the values 0, 2, 3, 5."},
        {"darklift", "Darklift", "300", "300 is outside the range 0 to 255."},
        {"darklift", "Darklift", "-5", "-5 is outside the range 0 to 255."},
        {"darklift", "Darklift", "1e30", "\u201C1e30\u201D is not a whole number."},
        {"darklift", "Darklift", "abc", "\u201Cabc\u201D is not a whole number."},
    };
    for (const auto& value : refused) {
        SCOPED_TRACE(value.typed);
        typeInto(std::string("hotkey-value-") + value.feature, value.typed);
        chromium().click(std::string("#hotkey-add-") + value.feature);
        EXPECT_TRUE(chromium().waitFor("document.getElementById('status').textContent === " +
                                       nlohmann::json(std::string(value.title) + " value to add or remove was not changed: " +
                                                      value.reason).dump()))
            << text("status");
        EXPECT_EQ(cycleList(0), modesBefore);
        EXPECT_EQ(cycleList(3), darkliftBefore);
    }
    typeInto("hotkey-value-darklift", "255");
    chromium().click("#hotkey-add-darklift");
    EXPECT_TRUE(settles([&] { return listHas(cycleList(3), L"255"); }));
    EXPECT_TRUE(chromium().waitFor("document.getElementById('hotkey-list-darklift').textContent.includes('255')"));
    EXPECT_EQ(text("status"), "");

    // A capture shows the keys held as a saved combination reads; cancelled, nothing changes.
    const std::string savedCombination = text("hotkey-combo-sniper");
    chromium().click("#hotkey-change-sniper");
    ASSERT_TRUE(chromium().waitFor("document.getElementById('hotkeys-capturing').textContent !== ''"));
    chromium().keyEvent("keyDown", "Control", VK_CONTROL, 2);
    chromium().keyEvent("keyDown", "Alt", VK_MENU, 3);
    chromium().keyEvent("keyDown", "K", 'K', 3);
    EXPECT_TRUE(chromium().waitFor("document.getElementById('hotkey-combo-sniper').textContent === 'Ctrl + Alt + K'"))
        << text("hotkey-combo-sniper");
    chromium().keyEvent("keyUp", "K", 'K', 3);
    chromium().keyEvent("keyUp", "Alt", VK_MENU, 2);
    chromium().keyEvent("keyUp", "Control", VK_CONTROL, 0);
    chromium().click("#hotkey-cancel-sniper");
    EXPECT_TRUE(chromium().waitFor("document.getElementById('hotkeys-capturing').textContent === ''"));
    EXPECT_TRUE(chromium().waitFor("document.getElementById('hotkey-combo-sniper').textContent === " +
                                   nlohmann::json(savedCombination).dump()))
        << text("hotkey-combo-sniper") << " instead of " << savedCombination;
    EXPECT_FALSE(machine().component<sim::Desktop>().pressHotkey(MOD_CONTROL | MOD_ALT, 'K'));

    // The display-mode hotkeys: modifiers and key chosen with the keyboard, then applied.
    const struct {
        const char* member;
        int id;
        const char* modifiers;
        int modifierBits;
        const char* key;
        int virtualKey;
    } displayHotkeys[] = {
        {"hotkey_res", 1, "Ctrl + Shift", MOD_CONTROL | MOD_SHIFT, "F7", VK_F1 + 6},
        {"hotkey_freq", 2, "Shift + Alt", MOD_ALT | MOD_SHIFT, "Q", 'Q'},
    };
    for (const auto& hotkey : displayHotkeys) {
        SCOPED_TRACE(hotkey.member);
        const std::string prefix = std::string("display-") + hotkey.member;
        ASSERT_TRUE(choose("#" + prefix + "-mod", hotkey.modifiers));
        ASSERT_TRUE(choose("#" + prefix + "-key", hotkey.key));
        chromium().click("#" + prefix + "-apply");
        EXPECT_TRUE(chromium().waitFor("document.getElementById('" + prefix + "-answer').textContent === 'Registered.'"))
            << text(prefix + "-answer");
        VMK::HotkeySetting stored;
        EXPECT_TRUE(settles([&] {
            return settings->getHotkey(hotkey.id, stored) && stored.modifiers == hotkey.modifierBits &&
                   stored.virtualKey == hotkey.virtualKey && stored.registered;
        })) << stored.modifiers << " " << stored.virtualKey;
        EXPECT_TRUE(chromium().waitFor("document.getElementById('" + prefix + "').textContent === '" +
                                       hotkey.modifiers + " + " + hotkey.key + "'"))
            << text(prefix);
    }

    EXPECT_EQ(problems(), "");
}

// What the settings did not keep is told where the change was asked, read as displayed, until a
// change of the same kind is kept: the display hotkey's answer beside "Registered.", a feature's
// switch on the status line (the switch stays as it was), a saved combination on its row. A
// combination another program held before the program started says so on its row from the start,
// a feature's default and a display-mode hotkey kept from an earlier run alike.
TEST_F(HotkeysPageControlsTest, WhatTheSettingsDidNotKeepIsToldUntilAChangeIsKept)
{
    ASSERT_TRUE(machine().component<sim::Desktop>().claimHotkey(MOD_CONTROL | MOD_ALT, 'B', 4242, 0x4242));
    test::writeRegistryText(HKEY_CURRENT_USER, VMK::kProductKey, L"HOTKEY_DISP_FREQ_MOD", L"5");
    test::writeRegistryText(HKEY_CURRENT_USER, VMK::kProductKey, L"HOTKEY_DISP_FREQ_VK", L"81");
    ASSERT_TRUE(machine().component<sim::Desktop>().claimHotkey(MOD_SHIFT | MOD_ALT, 'Q', 4242, 0x4243));
    OPEN_SHELL();
    features_ = VMK::currentPlugin<VMK::IDisplaySettings3>(VMK::kDisplaysPluginId);
    ASSERT_NE(features_, nullptr);
    ASSERT_TRUE(showPage("hotkeys"));
    ASSERT_TRUE(shows("hotkey-combo-crosshair", "Ctrl + Alt + P")) << text("page-hotkeys");
    EXPECT_TRUE(shows("hotkey-state-darklift", "The combination is in use elsewhere")) << text("hotkey-state-darklift");
    EXPECT_TRUE(shows("display-hotkey_freq", "Shift + Alt + Q (in use elsewhere)")) << text("display-hotkey_freq");
    EXPECT_TRUE(shows("hotkey-state-crosshair", ""));

    sim::Registry& registry = machine().component<sim::Registry>();
    const bool crosshairWasOn = switchedOn(1);
    for (const bool refusing : {true, false}) {
        SCOPED_TRACE(refusing ? "refusing" : "keeping");
        registry.refuseChanges(refusing);

        ASSERT_TRUE(choose("#display-hotkey_res-mod", "Ctrl + Shift"));
        ASSERT_TRUE(choose("#display-hotkey_res-key", refusing ? "F8" : "F9"));
        chromium().click("#display-hotkey_res-apply");
        EXPECT_TRUE(shows("display-hotkey_res-answer", refusing ? "Registered, but not saved: the settings could not be stored."
                                                                : "Registered."))
            << text("display-hotkey_res-answer");

        chromium().click("#hotkey-enable-crosshair");
        EXPECT_TRUE(shows("status", refusing ? "Crosshair was not changed: the settings could not be stored." : ""))
            << text("status");
        EXPECT_TRUE(settles([&] { return switchedOn(1) == (refusing ? crosshairWasOn : !crosshairWasOn); }));
        EXPECT_TRUE(chromium().waitFor(std::string("document.getElementById('hotkey-enable-crosshair').checked === ") +
                                       (switchedOn(1) ? "true" : "false")));

        // A value added to a feature's list, and the switch of every hotkey: refused, each stays as
        // it was and the status line says which and why.
        const std::string value = refusing ? "7" : "8";
        typeInto("hotkey-value-darklift", value);
        chromium().click("#hotkey-add-darklift");
        EXPECT_TRUE(shows("status", refusing ? "Darklift value to add or remove was not changed: the settings could "
                                               "not be stored."
                                             : ""))
            << text("status");
        EXPECT_TRUE(settles([&] { return listHas(cycleList(3), L"8") == !refusing && !listHas(cycleList(3), L"7"); }))
            << sim::toUtf8(cycleList(3));
        EXPECT_TRUE(chromium().waitFor("document.getElementById('hotkey-list-darklift').textContent.includes('" + value +
                                       "') === " + (refusing ? "false" : "true")))
            << text("hotkey-list-darklift");

        const bool allWereOn = hotkeysOn();
        chromium().click("#hotkeys-enabled");
        EXPECT_TRUE(shows("status", refusing ? "Hotkeys on was not changed: the settings could not be stored." : ""))
            << text("status");
        EXPECT_TRUE(settles([&] { return hotkeysOn() == (refusing ? allWereOn : !allWereOn); }));
        EXPECT_TRUE(chromium().waitFor(std::string("document.getElementById('hotkeys-enabled').checked === ") +
                                       (hotkeysOn() ? "true" : "false")));
        if (!refusing) {
            chromium().click("#hotkeys-enabled"); // back as it was for what follows
            EXPECT_TRUE(settles([&] { return hotkeysOn() == allWereOn; }));
        }

        chromium().click("#hotkey-change-sniper");
        ASSERT_TRUE(chromium().waitFor("document.getElementById('hotkeys-capturing').textContent !== ''"));
        chromium().pressWithCtrlAlt(refusing ? "K" : "L", refusing ? 'K' : 'L');
        ASSERT_TRUE(chromium().waitFor("!document.getElementById('hotkey-save-sniper').disabled"));
        chromium().click("#hotkey-save-sniper");
        EXPECT_TRUE(shows("hotkey-combo-sniper", refusing ? "Ctrl + Alt + K" : "Ctrl + Alt + L")) << text("hotkey-combo-sniper");
        EXPECT_TRUE(shows("hotkey-state-sniper", refusing ? "Not saved: the settings could not be stored." : ""))
            << text("hotkey-state-sniper");
    }
    EXPECT_TRUE(machine().component<sim::Desktop>().pressHotkey(MOD_CONTROL | MOD_ALT, 'L'));
    EXPECT_EQ(problems(), "");
}

} // namespace
} // namespace test
