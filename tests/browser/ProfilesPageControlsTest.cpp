// The Colour profiles page used as a person uses it, on the default machine: the mode chosen
// with the keyboard, each of the six sliders moved by its arrow keys, the colour temperature
// typed, a profile saved, used, exported (asked first over an existing file, kept on "No"),
// deleted and imported with real clicks, each export and import told as done, cancelled or
// failed, and the resets
// of one mode and of all, each followed into the profiles the registry keeps.
#include "PageControls.h"

#include "support/MachineFiles.h"

#include <ProductKey.h>

#include <sim/FileDialogs.h>
#include <sim/MessageBoxes.h>
#include <sim/Registry.h>

#include <optional>

namespace test {
namespace {

class ProfilesPageControlsTest : public PageControlsTest {
protected:
    std::optional<LONG> stored(int mode, const std::wstring& name, const wchar_t* value)
    {
        std::wstring key = std::wstring(VMK::kProductKey) + L"\\Profiles\\" + std::to_wstring(mode);
        if (!name.empty())
            key += L"\\" + name;
        DWORD data = 0;
        DWORD size = sizeof(data);
        if (RegGetValueW(HKEY_CURRENT_USER, key.c_str(), value, RRF_RT_REG_DWORD, nullptr, &data, &size) != ERROR_SUCCESS)
            return std::nullopt;
        return static_cast<LONG>(data);
    }
    int sliderValue(const std::string& id)
    {
        return chromium().evaluate("Number(document.getElementById('" + id + "').value)").get<int>();
    }
};

TEST_F(ProfilesPageControlsTest, TheModeTheSlidersTheTemperatureTheProfilesAndTheResetsReachTheRegistry)
{
    OPEN_SHELL();
    ASSERT_TRUE(showPage("profiles"));
    ASSERT_TRUE(chromium().waitFor("document.getElementById('profile-contrast').max === '20'"));

    // Gamer chosen: the sliders are its profile's, and each moves it by one.
    ASSERT_TRUE(choose("#legacy-mode", "Gamer"));
    constexpr int kGamer = 2;
    const struct {
        const char* id;
        const wchar_t* value;
    } sliders[] = {{"profile-brightness", L"Brightness"}, {"profile-contrast", L"Contrast"}, {"profile-gamma", L"Gamma"},
                   {"profile-red", L"Red"},               {"profile-green", L"Green"},       {"profile-blue", L"Blue"}};
    for (const auto& slider : sliders) {
        SCOPED_TRACE(slider.id);
        const std::optional<LONG> before = stored(kGamer, L"", slider.value);
        ASSERT_TRUE(before);
        EXPECT_EQ(sliderValue(slider.id), *before);
        focus(slider.id);
        press("ArrowRight", VK_RIGHT);
        EXPECT_TRUE(settles([&] { return stored(kGamer, L"", slider.value) == *before + 1; }));
    }

    // This mode reset: each value back to the built-in Gamer's, but the brightness, which no
    // built-in profile holds.
    chromium().click("#reset-mode");
    EXPECT_TRUE(settles([&] { return stored(kGamer, L"", L"Contrast") == 0 && stored(kGamer, L"", L"Blue") == 0; }));
    EXPECT_EQ(stored(kGamer, L"", L"Brightness"), 1);
    EXPECT_TRUE(chromium().waitFor("document.getElementById('profile-contrast').value === '0'"));

    // The colour temperature typed: kept with the Designer's profile, as the page reads it from there.
    typeInto("colour-temperature", "6");
    press("Tab", VK_TAB);
    EXPECT_TRUE(settles([&] { return stored(1, L"", L"ColorSpace") == 6; }));
    // A number that names none of the program's colour modes, or text that is no number: refused
    // and named, the stored value kept and shown again.
    const struct {
        const char* typed;
        const char* reason;
    } refused[] = {
        {"-5", "-5 is outside the range 0 to 7."},
        {"8", "8 is outside the range 0 to 7."},
        {"99999", "99999 is outside the range 0 to 7."},
        {"1e30", "\u201C1e30\u201D is not a whole number."},
        {"abc", "\u201Cabc\u201D is not a whole number."},
    };
    for (const auto& value : refused) {
        SCOPED_TRACE(value.typed);
        typeInto("colour-temperature", value.typed);
        press("Tab", VK_TAB);
        EXPECT_TRUE(chromium().waitFor("document.getElementById('status').textContent === " +
                                       nlohmann::json(std::string("Colour temperature was not changed: ") + value.reason).dump()))
            << text("status");
        EXPECT_TRUE(chromium().waitFor("document.getElementById('colour-temperature').value === '6'"));
        EXPECT_EQ(stored(1, L"", L"ColorSpace"), 6);
    }

    // A profile saved under a typed name, then chosen and used after the mode changed.
    focus("profile-contrast");
    press("ArrowRight", VK_RIGHT);
    ASSERT_TRUE(settles([&] { return stored(kGamer, L"", L"Contrast") == 1; }));
    typeInto("profile-name", "Evening");
    chromium().click("#profile-save");
    ASSERT_TRUE(chromium().waitFor("!!document.querySelector('#profile-list input[value=Evening]')"));
    EXPECT_EQ(stored(kGamer, L"Evening", L"Contrast"), 1);
    focus("profile-contrast");
    press("ArrowRight", VK_RIGHT);
    ASSERT_TRUE(settles([&] { return stored(kGamer, L"", L"Contrast") == 2; }));
    chromium().click("#profile-list input[value=Evening]");
    chromium().click("#profile-select");
    EXPECT_TRUE(settles([&] { return stored(kGamer, L"", L"Contrast") == 1; }));

    // Every export and import ends with its own words on the page, each in place of the one
    // before: done, cancelled and failed for both.
    auto& boxes = machine().component<sim::MessageBoxes>();
    auto& dialogs = machine().component<sim::FileDialogs>();
    const auto answerIs = [&](const std::string& said) {
        return chromium().waitFor("((e) => e.checkVisibility() && e.innerText.trim() === " + nlohmann::json(said).dump() +
                                  ")(document.getElementById('profile-answer'))");
    };
    const std::string documents = "C:\\Users\\User\\Documents\\";
    const std::wstring first = L"C:\\Users\\User\\Documents\\first.profile";
    dialogs.answerNext(first);
    chromium().click("#profile-export");
    EXPECT_TRUE(answerIs("The profiles were exported to " + documents + "first.profile.")) << text("profile-answer");
    EXPECT_NE(fileText(first).find("<name>Evening</name>"), std::string::npos);

    // Exported over a note of the user's of that name: the dialog asks, "No" keeps the note, and
    // Cancel ends the export.
    const std::wstring file = L"C:\\Users\\User\\Documents\\evening.profile";
    ASSERT_TRUE(writeFileText(file, "the user's own note"));
    dialogs.answerNext(L"C:\\Users\\User\\Documents\\evening");
    boxes.answerNext(IDNO);
    dialogs.cancelNext();
    chromium().click("#profile-export");
    EXPECT_TRUE(answerIs("Export cancelled.")) << text("profile-answer");
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text, L"evening.profile already exists.\nDo you want to replace it?");
    EXPECT_EQ(fileText(file), "the user's own note");

    // A file that cannot be replaced (read-only), "Yes" answered: kept, and the page says so.
    const std::wstring kept = L"C:\\Users\\User\\Documents\\kept.profile";
    ASSERT_TRUE(writeFileText(kept, "earlier"));
    ASSERT_TRUE(SetFileAttributesW(kept.c_str(), FILE_ATTRIBUTE_READONLY));
    dialogs.answerNext(kept);
    boxes.answerNext(IDYES);
    chromium().click("#profile-export");
    EXPECT_TRUE(answerIs(documents + "kept.profile could not be written. No file was changed.")) << text("profile-answer");
    EXPECT_EQ(fileText(kept), "earlier");

    // Exported with "Yes", deleted, and imported back, each with a click.
    dialogs.answerNext(L"C:\\Users\\User\\Documents\\evening");
    boxes.answerNext(IDYES);
    chromium().click("#profile-export");
    EXPECT_TRUE(answerIs("The profiles were exported to " + documents + "evening.profile.")) << text("profile-answer");
    EXPECT_NE(fileText(file).find("<name>Evening</name>"), std::string::npos);
    chromium().click("#profile-delete");
    EXPECT_TRUE(chromium().waitFor("!document.querySelector('#profile-list input[value=Evening]')"));
    EXPECT_FALSE(stored(kGamer, L"Evening", L"Contrast"));
    dialogs.answerNext(file);
    chromium().click("#profile-import");
    EXPECT_TRUE(answerIs("The profiles of " + documents + "evening.profile were imported.")) << text("profile-answer");
    EXPECT_TRUE(chromium().waitFor("!!document.querySelector('#profile-list input[value=Evening]')"));
    EXPECT_EQ(stored(kGamer, L"Evening", L"Contrast"), 1);
    dialogs.cancelNext();
    chromium().click("#profile-import");
    EXPECT_TRUE(answerIs("Import cancelled.")) << text("profile-answer");
    const std::wstring notes = L"C:\\Users\\User\\Documents\\notes.profile";
    ASSERT_TRUE(writeFileText(notes, "not a profile"));
    dialogs.answerNext(notes);
    chromium().click("#profile-import");
    EXPECT_TRUE(answerIs(documents + "notes.profile is missing or is not a profile file. No profile was changed."))
        << text("profile-answer");
    EXPECT_EQ(stored(kGamer, L"Evening", L"Contrast"), 1);

    // A save the registry refuses (a full disk, a damaged hive) is told apart from a full mode.
    sim::Registry& registry = machine().component<sim::Registry>();
    registry.refuseChanges(true);
    typeInto("profile-name", "Refused");
    chromium().click("#profile-save");
    EXPECT_TRUE(answerIs("\u201CRefused\u201D was not saved: its settings could not be stored."))
        << text("profile-answer");
    registry.refuseChanges(false);
    EXPECT_FALSE(stored(kGamer, L"Refused", L"Contrast"));

    // A mode keeps at most 1,000 profiles: an import takes what fits and says how many it left, and
    // a save under a new name is refused with the reason.
    std::string many = "<?xml version=\"1.0\"?><tintwell>";
    for (int i = 0; i < 1001; ++i)
        many += "<profile><name>N" + std::to_string(1000 + i) + "</name><mode>" + std::to_string(kGamer) +
                "</mode></profile>";
    const std::wstring manyFile = L"C:\\Users\\User\\Documents\\many.profile";
    ASSERT_TRUE(writeFileText(manyFile, many + "</tintwell>"));
    machine().component<sim::FileDialogs>().answerNext(manyFile);
    chromium().click("#profile-import");
    EXPECT_TRUE(answerIs("The profiles of " + documents + "many.profile were imported. Only the first 1,000 are "
                         "taken from one file, and a colour mode keeps at most 1,000: 2 more were skipped."))
        << text("profile-answer");
    EXPECT_TRUE(chromium().waitFor("document.querySelectorAll('#profile-list input').length === 1000"));
    typeInto("profile-name", "Later");
    chromium().click("#profile-save");
    EXPECT_TRUE(answerIs("\u201CLater\u201D was not saved: a colour mode keeps at most 1,000 profiles. Delete one first."))
        << text("profile-answer");
    EXPECT_FALSE(stored(kGamer, L"Later", L"Contrast"));

    // Every mode reset: the Gamer's contrast and the Designer's temperature are the built-in ones again.
    chromium().click("#reset-all");
    EXPECT_TRUE(settles([&] { return stored(kGamer, L"", L"Contrast") == 0 && stored(1, L"", L"ColorSpace") == 0; }));

    EXPECT_EQ(problems(), "");
}

// The answer under the profiles follows the registry's answer to each save and delete, read as
// displayed: a refusal stays until a save or delete that is kept, which clears it.
TEST_F(ProfilesPageControlsTest, ASaveOrDeleteTheRegistryRefusesIsToldUntilOneIsKept)
{
    OPEN_SHELL();
    ASSERT_TRUE(showPage("profiles"));
    ASSERT_TRUE(chromium().waitFor("document.getElementById('profile-contrast').max === '20'"));
    ASSERT_TRUE(choose("#legacy-mode", "Gamer"));
    constexpr int kGamer = 2;
    sim::Registry& registry = machine().component<sim::Registry>();
    const auto answerIs = [&](const std::string& said) {
        return chromium().waitFor("document.getElementById('profile-answer').textContent.trim() === " +
                                  nlohmann::json(said).dump());
    };
    const auto listed = [&](const std::string& name) {
        return "!!document.querySelector('#profile-list input[value=" + name + "]')";
    };

    registry.refuseChanges(true);
    typeInto("profile-name", "Evening");
    chromium().click("#profile-save");
    EXPECT_TRUE(answerIs("\u201CEvening\u201D was not saved: its settings could not be stored.")) << text("profile-answer");
    registry.refuseChanges(false);
    typeInto("profile-name", "Morning");
    chromium().click("#profile-save");
    EXPECT_TRUE(answerIs("")) << text("profile-answer");
    ASSERT_TRUE(chromium().waitFor(listed("Morning")));
    EXPECT_EQ(stored(kGamer, L"Morning", L"Contrast"), stored(kGamer, L"", L"Contrast"));
    EXPECT_FALSE(stored(kGamer, L"Evening", L"Contrast"));

    registry.refuseChanges(true);
    chromium().click("#profile-list input[value=Morning]");
    chromium().click("#profile-delete");
    EXPECT_TRUE(answerIs("\u201CMorning\u201D was not deleted: the settings could not be changed.")) << text("profile-answer");
    EXPECT_TRUE(chromium().waitFor(listed("Morning")));
    // The list read again after the refusal keeps the person's tick: Delete again is all it takes.
    EXPECT_TRUE(chromium().waitFor("document.querySelector('#profile-list input[value=Morning]').checked"));
    registry.refuseChanges(false);
    chromium().click("#profile-delete");
    EXPECT_TRUE(answerIs("")) << text("profile-answer");
    EXPECT_TRUE(chromium().waitFor("!" + listed("Morning")));
    EXPECT_FALSE(stored(kGamer, L"Morning", L"Contrast"));
    EXPECT_EQ(problems(), "");
}

} // namespace
} // namespace test
