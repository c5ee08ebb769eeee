// Every page that shows a list or a form again when the program tells it something, used as a
// person uses it: an entry chosen with the keyboard, a field typed into, a profile ticked; then,
// while the person is still at it, the program's notices (a refresh, a reload, the displays'
// change, the hotkeys' combinations) as the main dialog hands them to the page. The person's
// place stays: the element they are at keeps the focus, what they chose, typed or ticked stays,
// and the entries of the list they chose in are the very ones they saw (an open list stays open).
// A change the settings refuse gives way to what the program keeps once the person leaves the
// control; a choice that waits for its button stays after they leave it too.
#include "PageControls.h"

#include "support/AppSyncMachineDescription.h"
#include "support/BrandDesk.h"

#include <sim/Registry.h>

#include <map>
#include <vector>

namespace test {
namespace {

class NoticesKeepThePlaceTest;

// What the person does at the control.
enum class Act {
    choose, // the entry named chosen with the arrow keys
    step,   // the next entry or value (the one before at the end) taken with an arrow key
    type,   // the field clicked and the text typed over what it held
    click,  // clicked, as a tick is set or a button pressed
};

struct Place {
    const char* name;
    const char* page;
    void (NoticesKeepThePlaceTest::*prepare)(); // what the page needs first; null for nothing
    const char* control;                        // CSS selector of what the person is at
    Act act;
    const char* what;                           // the entry chosen, the text typed
    int moveOn;                                 // Tabs the person presses before the notices come
    std::vector<WPARAM> notices;                // the main dialog's WM_COMMAND notices
    bool refused = false;                       // the settings refuse every change meanwhile
};

// What the page is given for each notice of the main dialog: the page function it calls, or the
// name of the notice it sends.
const std::map<WPARAM, std::string> kToldAs = {
    {3252, "vmk_refresh"}, {3253, "vmk_init"}, {3254, "evt.disp_config_changed"}, {3263, "hotkey.combos"}};

class NoticesKeepThePlaceTest : public PageControlsTest {
public:
    // What some places need first (a Place's `prepare`).
    // Two presets of the current monitor, saved under typed names.
    void savePresets()
    {
        ASSERT_TRUE(showPage("monitor"));
        ASSERT_TRUE(chromium().waitFor("!document.getElementById('preset-controls').hidden"));
        for (const char* name : {"Evening", "Night"}) {
            typeInto("preset-name", name);
            chromium().click("#preset-save");
            ASSERT_TRUE(chromium().waitFor("Array.from(document.getElementById('preset-list').options)"
                                           ".some(o => o.value === '" + std::string(name) + "')"))
                << text("preset-answer");
        }
    }
    // Two profiles of the current colour mode, saved under typed names.
    void saveProfiles()
    {
        ASSERT_TRUE(showPage("profiles"));
        for (const char* name : {"Evening", "Night"}) {
            typeInto("profile-name", name);
            chromium().click("#profile-save");
            ASSERT_TRUE(chromium().waitFor("!!document.querySelector('#profile-list input[value=" + std::string(name) + "]')"));
        }
    }
    // The Monitor page's question before its factory settings are restored, asked.
    void askForFactorySettings()
    {
        ASSERT_TRUE(showPage("monitor"));
        chromium().click("#monitor-reset-ask");
        ASSERT_TRUE(chromium().waitFor("document.getElementById('monitor-reset-do').checkVisibility()"));
    }
    // The question before the preset Night is deleted, asked.
    void askToDeleteAPreset()
    {
        savePresets();
        ASSERT_TRUE(choose("#preset-list", "Night"));
        chromium().click("#preset-delete");
        ASSERT_TRUE(chromium().waitFor("document.getElementById('preset-delete-do').checkVisibility()"));
    }
    // The brand's gaming monitor made the current one on the Display page.
    void chooseGamingMonitor()
    {
        ASSERT_TRUE(showPage("display"));
        const std::string gaming = optionWith("display-current", "JYT27Q");
        ASSERT_FALSE(gaming.empty()) << text("display-current");
        ASSERT_TRUE(choose("#display-current", gaming));
        ASSERT_TRUE(chromium().waitFor("document.getElementById('display-desc').textContent.includes('JYT27Q')"))
            << text("display-desc");
    }

protected:
    explicit NoticesKeepThePlaceTest(std::string description = {}) : PageControlsTest(std::move(description)) {}

    // The page records what the program told it, by function and notice name.
    void recordNotices()
    {
        chromium().evaluate("window.toldPage = []; for (const name of ['update_Data', 'vmk_refresh', 'vmk_init']) { "
                            "const call = window[name]; window[name] = (...args) => { call(...args); "
                            "window.toldPage.push(name === 'update_Data' ? JSON.parse(args[0]).name : name); }; }");
    }

    void keepsPlace(const Place& place)
    {
        SCOPED_TRACE(place.name);
        if (place.prepare)
            (this->*place.prepare)();
        ASSERT_TRUE(showPage(place.page));
        const std::string control = "document.querySelector(" + nlohmann::json(place.control).dump() + ")";
        ASSERT_TRUE(chromium().waitFor("((e) => !!e && e.checkVisibility() && !e.disabled)(" + control + ")"))
            << chromium().evaluate("document.getElementById('page-" + std::string(place.page) + "').innerText").dump();
        const nlohmann::json before = chromium().evaluate(control + ".value");
        // Whatever ends the row, the settings take changes again for the next.
        struct Refusal {
            sim::Registry& registry;
            ~Refusal() { registry.refuseChanges(false); }
        } refusal{machine().component<sim::Registry>()};
        refusal.registry.refuseChanges(place.refused);

        switch (place.act) {
        case Act::choose:
            ASSERT_TRUE(choose(place.control, place.what));
            break;
        case Act::step: {
            chromium().evaluate(control + ".focus()");
            const bool slider = chromium().evaluate(control + ".type === 'range'") == true;
            const bool last = chromium().evaluate("((e) => e.type === 'range' ? e.value === e.max : "
                                                  "e.selectedIndex === e.options.length - 1)(" + control + ")") == true;
            if (slider)
                press(last ? "ArrowLeft" : "ArrowRight", last ? VK_LEFT : VK_RIGHT);
            else
                press(last ? "ArrowUp" : "ArrowDown", last ? VK_UP : VK_DOWN);
            ASSERT_NE(chromium().evaluate(control + ".value"), before);
            break;
        }
        case Act::type:
            chromium().click(place.control);
            chromium().evaluate(control + ".select()");
            chromium().type(place.what);
            ASSERT_EQ(chromium().evaluate(control + ".value"), place.what);
            break;
        case Act::click:
            chromium().click(place.control);
            if (chromium().evaluate(control + ".type === 'checkbox'") == true)
                ASSERT_EQ(chromium().evaluate(control + ".checked"), true);
            break;
        }
        for (int tab = 0; tab < place.moveOn; ++tab)
            press("Tab", VK_TAB);
        // Refused, what the person set gives way to what the program kept as they leave.
        if (place.refused)
            ASSERT_TRUE(chromium().waitFor(control + ".value === " + before.dump()))
                << chromium().evaluate(control + ".value").dump();
        // Where the person is, as they left it.
        chromium().evaluate("window.place = ((e) => ({control: e, focus: document.activeElement, value: e.value, "
                            "checked: e.checked, entry: e.selectedOptions ? e.selectedOptions[0] : null}))(" +
                            control + ")");

        chromium().evaluate("window.toldPage = []");
        std::string told = "true";
        for (const WPARAM notice : place.notices) {
            ASSERT_TRUE(PostMessageW(dialog().hwnd(), WM_COMMAND, notice, 0));
            told += " && window.toldPage.includes(" + nlohmann::json(kToldAs.at(notice)).dump() + ")";
        }
        ASSERT_TRUE(chromium().waitFor(told)) << chromium().evaluate("window.toldPage").dump();

        const nlohmann::json kept = {{"same element", true}, {"focus", true}, {"focus somewhere", true},
                                     {"value", true}, {"tick", true}, {"same entry", true}};
        EXPECT_EQ(chromium().evaluate("((e) => ({'same element': e === window.place.control, "
                                      "focus: document.activeElement === window.place.focus, "
                                      "'focus somewhere': !!document.activeElement && document.activeElement !== document.body, "
                                      "value: e.value === window.place.value, tick: e.checked === window.place.checked, "
                                      "'same entry': !e.selectedOptions || e.selectedOptions[0] === window.place.entry}))(" +
                                      control + ")"),
                  kept)
            << chromium().evaluate(control + " && " + control + ".value").dump();
    }
};

const Place kDefaultMachinePlaces[] = {
    {"a colour temperature being typed", "profiles", nullptr, "#colour-temperature", Act::type, "5100", 0,
     {3252, 3253}},
    {"a profile ticked", "profiles", &NoticesKeepThePlaceTest::saveProfiles, "#profile-list input[value=Night]",
     Act::click, "", 0, {3253}},
    {"a preset chosen", "monitor", &NoticesKeepThePlaceTest::savePresets, "#preset-list", Act::choose, "Night", 0,
     {3254}},
    {"a colour preset stepped", "monitor", nullptr, "#colour-mode", Act::step, "", 0, {3254}},
    {"a layout template chosen and not applied yet", "partition", nullptr, "#dp-template", Act::choose,
     "Three columns", 1, {3254}},
    {"a hotkey's value being typed", "hotkeys", nullptr, "#hotkey-value-colormode", Act::type, "7", 0,
     {3263, 3252}},
    {"a resolution chosen and not applied yet", "display", nullptr, "#display-resolution", Act::step, "", 0,
     {3254}},
    // On past the refresh rate to Apply.
    {"a resolution chosen, not applied yet and left", "display", nullptr, "#display-resolution", Act::step, "", 2,
     {3254, 3252}},
    {"a turn chosen, not applied yet and left", "display", nullptr, "#display-rotation", Act::step, "", 1,
     {3254, 3252}},
    {"an orientation chosen, not applied yet and left", "rotation", nullptr, "#pivot-orient", Act::step, "", 1,
     {3254, 3252}},
    {"a slider the settings refuse", "profiles", nullptr, "#profile-brightness", Act::step, "", 1, {3252, 3253},
     true},
    {"a preset deleted with the question's button", "monitor", &NoticesKeepThePlaceTest::askToDeleteAPreset,
     "#preset-delete-do", Act::click, "", 0, {3254}},
    // Last: the monitor's factory settings are restored.
    {"the factory settings restored with the question's button", "monitor",
     &NoticesKeepThePlaceTest::askForFactorySettings, "#monitor-reset-do", Act::click, "", 0, {3254}},
};

TEST_F(NoticesKeepThePlaceTest, OnTheMonitorProfilesPartitionHotkeysAndDisplayPages)
{
    OPEN_SHELL();
    recordNotices();
    for (const Place& place : kDefaultMachinePlaces)
        keepsPlace(place);
    EXPECT_EQ(problems(), "");
}

class AppSyncNoticesKeepThePlaceTest : public NoticesKeepThePlaceTest {
protected:
    AppSyncNoticesKeepThePlaceTest() : NoticesKeepThePlaceTest(appSyncBrandMachineDescription()) {}
};

TEST_F(AppSyncNoticesKeepThePlaceTest, OnTheApplicationPage)
{
    OPEN_SHELL();
    recordNotices();
    keepsPlace({"the colour mode restored on the desktop chosen", "appsync", nullptr, "#appsync-restore-action",
                Act::choose, "FPS", 0, {3252, 3254}});
    keepsPlace({"the colour mode restored on the desktop, refused", "appsync", nullptr, "#appsync-restore-action",
                Act::step, "", 1, {3252, 3254}, true});
    EXPECT_EQ(problems(), "");
}

class BrandDeskNoticesKeepThePlaceTest : public NoticesKeepThePlaceTest {
protected:
    BrandDeskNoticesKeepThePlaceTest() : NoticesKeepThePlaceTest(brandDesk()) {}
};

TEST_F(BrandDeskNoticesKeepThePlaceTest, OnTheColourModeSettingsPage)
{
    OPEN_SHELL();
    recordNotices();
    keepsPlace({"a colour mode to reset chosen", "colourmodes", &NoticesKeepThePlaceTest::chooseGamingMonitor,
                "#playtone-reset-mode", Act::choose, "Scenery", 0, {3254, 3252}});
    EXPECT_EQ(problems(), "");
}

} // namespace
} // namespace test
