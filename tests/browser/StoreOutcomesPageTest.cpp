// What the Monitor and Colour profiles pages tell when the store did not take the person's
// change, read as displayed: a preset saved, deleted or imported with a read-only file or a full
// disk (refused, and the list is what the file keeps), or held by another program (waiting beside
// the file, or in memory only, and then written once it is free); a profile import of a file of
// another kind, of a profile file without profiles, and of one the settings did not take.
#include "PageControls.h"

#include "support/MachineFiles.h"

#include <DataEventArgs.h>
#include <IPlugin.h>
#include <IStorage.h>
#include <PresetPlugin.h>
#include <ProductKey.h>
#include <presenter/CurrentProduct.h>

#include <sim/Disk.h>
#include <sim/FileDialogs.h>
#include <sim/Registry.h>

#include <nlohmann/json.hpp>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace test {
namespace {

const std::string kDocuments = "C:\\Users\\User\\Documents\\";
const std::string kWaitingLine =
    "The file is in use by another program. The change will be saved when it is free.";
const std::string kInMemoryLine =
    "The file is in use by another program, and the change could not be kept beside it: it waits in memory only "
    "and is lost if Monovue ends before the file is free.";

class StoreOutcomesPageTest : public PageControlsTest {
protected:
    // True once the element is displayed and reads `wanted` as laid out.
    bool reads(const std::string& id, const std::string& wanted)
    {
        return chromium().waitFor("((e) => e.checkVisibility() && e.innerText === " + nlohmann::json(wanted).dump() +
                                  ")(document.getElementById('" + id + "'))");
    }
    bool hidden(const std::string& id)
    {
        return chromium().waitFor("!document.getElementById('" + id + "').checkVisibility()");
    }
    std::wstring presetFile()
    {
        std::wstring folder;
        dynamic_cast<VMK::IStorage&>(product()).getFolder(VMK::IStorage::kUserDataFolder, folder);
        return folder + L"\\DEL40EEJ42MC774133I.preset";
    }
    void savePreset(const std::string& name)
    {
        typeInto("preset-name", name);
        chromium().click("#preset-save");
    }
    std::string onDisk(const std::wstring& path)
    {
        const auto bytes = machine().component<sim::Disk>().readFile(path);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }
    // The file opened as another program holds it: shared with no one.
    static HANDLE heldByAnotherProgram(const std::wstring& file)
    {
        return CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    // The Monitor page shown with its presets; the DELL's preset file, once it is there.
    std::wstring showPresets()
    {
        EXPECT_TRUE(showPage("monitor"));
        EXPECT_TRUE(chromium().waitFor("!document.getElementById('preset-controls').hidden"))
            << chromium().evaluate("document.body.innerText").dump();
        const std::wstring file = presetFile();
        EXPECT_TRUE(settles([&] { return fileExists(file); }));
        return file;
    }
    // A preset imported through the page, and kept in the file.
    void importKept(const std::wstring& file, const std::string& name, int brightness)
    {
        importFrom(presetExport(name, brightness));
        EXPECT_TRUE(reads("preset-answer", "Imported.")) << text("preset-answer");
        EXPECT_TRUE(settles([&] { return onDisk(file).find(name) != std::string::npos; }));
    }
    // What makes the preset file refuse a write, what mends it, and why the page says it refused.
    struct Refusal {
        const char* cause;
        std::function<void()> make;
        std::function<void()> mend;
        std::string why;
    };
    std::vector<Refusal> refusals(const std::wstring& file)
    {
        sim::Disk& disk = machine().component<sim::Disk>();
        return {
            {"read-only file", [file] { ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY)); },
             [file] { ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL)); },
             "the presets file is read-only or may not be written."},
            {"full disk", [&disk] { disk.failWritesAfter(10); }, [&disk] { disk.failWritesAfter(std::nullopt); },
             "the disk is full."},
        };
    }
    // True once the preset list shows these names, in order.
    bool listShows(const std::vector<std::string>& names)
    {
        return chromium().waitFor("JSON.stringify(Array.from(document.getElementById('preset-list').options, "
                                  "(option) => option.textContent)) === " +
                                  nlohmann::json(nlohmann::json(names).dump()).dump());
    }
    // The preset shown in the list deleted, answering the question.
    void deleteShown()
    {
        chromium().click("#preset-delete");
        ASSERT_TRUE(chromium().waitFor("document.getElementById('preset-delete-confirm').checkVisibility()"));
        chromium().click("#preset-delete-do");
    }
    // An export file of one preset in the Documents.
    std::wstring presetExport(const std::string& name, int brightness)
    {
        const std::wstring path = std::wstring(kDocuments.begin(), kDocuments.end()) +
                                  std::wstring(name.begin(), name.end()) + L".xml";
        EXPECT_TRUE(writeFileText(path, "<presets pnp=\"DEL40EE\"><preset name=\"" + name +
                                            "\"><pair><vcp value=\"16\"/><value value=\"" +
                                            std::to_string(brightness) + "\"/></pair></preset></presets>"));
        return path;
    }
    // Imported through the page's file dialog.
    void importFrom(const std::wstring& path)
    {
        machine().component<sim::FileDialogs>().answerNext(path);
        chromium().click("#preset-import");
    }
};

TEST_F(StoreOutcomesPageTest, APresetSaveTellsWhatBecameOfIt)
{
    OPEN_SHELL();
    const std::wstring file = showPresets();
    const std::string before = onDisk(file);
    for (const Refusal& cause : refusals(file)) {
        SCOPED_TRACE(cause.cause);
        cause.make();
        savePreset("Quiet");
        EXPECT_TRUE(reads("preset-answer", "The preset was not saved: " + cause.why)) << text("preset-answer");
        cause.mend();
        EXPECT_TRUE(chromium().waitFor("document.getElementById('preset-list').options.length === 0"));
        EXPECT_TRUE(hidden("preset-file-waiting"));
        EXPECT_EQ(onDisk(file), before);
    }
    EXPECT_EQ(problems(), "");
}

// Held by another program as the presets are read again, and as a preset is saved: the page says
// the change waits and lists it; once the file is free the line goes, and the list shows what the
// file held beside the saved preset.
TEST_F(StoreOutcomesPageTest, APresetSavedWhileTheFileIsHeldIsToldToWaitAndThenWritten)
{
    withHiddenWindow(); // its timer tries the file again
    OPEN_SHELL();
    const std::wstring file = showPresets();
    importKept(file, "Evening", 60);
    const HANDLE held = heldByAnotherProgram(file);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    VMK::DataEventArgs changed(VMK::kConfigChangedKey); // the displays changed: the files are read again
    VMK::currentPlugin<VMK::PresetPlugin>(VMK::kPresetPluginId)->onDataEvent(VMK::kDisplaysPluginId, &changed);
    EXPECT_TRUE(listShows({}));

    savePreset("Quiet");
    EXPECT_TRUE(reads("preset-answer", "The preset was not saved yet: waiting for the file.")) << text("preset-answer");
    EXPECT_TRUE(reads("preset-file-waiting", kWaitingLine)) << text("preset-file-waiting");
    EXPECT_TRUE(listShows({"Quiet"}));
    EXPECT_EQ(onDisk(file).find("Quiet"), std::string::npos);

    CloseHandle(held);
    EXPECT_TRUE(hidden("preset-file-waiting"));
    EXPECT_TRUE(listShows({"Evening", "Quiet"}));
    EXPECT_TRUE(settles([&] { return onDisk(file).find("<preset name=\"Quiet\"><pair>") != std::string::npos; }))
        << onDisk(file);
    EXPECT_NE(onDisk(file).find("Evening"), std::string::npos);
    EXPECT_EQ(problems(), "");
}

// A preset waits for the held file, which is then let go read-only: the page no longer says the
// file is in use, the next save is refused with the file's reason, and the list keeps the preset
// that waits, which reaches the file once it may be written.
TEST_F(StoreOutcomesPageTest, AFileLetGoReadOnlyWhileAPresetWaitsRefusesTheNextSaveAndSaysWhy)
{
    withHiddenWindow(); // its timer tries the file again
    OPEN_SHELL();
    const std::wstring file = showPresets();
    importKept(file, "Evening", 60);
    const HANDLE held = heldByAnotherProgram(file);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    savePreset("Quiet");
    EXPECT_TRUE(reads("preset-answer", "The preset was not saved yet: waiting for the file.")) << text("preset-answer");
    EXPECT_TRUE(reads("preset-file-waiting", kWaitingLine)) << text("preset-file-waiting");
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    CloseHandle(held);
    // The next try finds the file read-only.
    EXPECT_TRUE(hidden("preset-file-waiting")) << text("preset-file-waiting");
    EXPECT_TRUE(listShows({"Evening", "Quiet"}));

    savePreset("Late");
    EXPECT_TRUE(reads("preset-answer", "The preset was not saved: the presets file is read-only or may not be written."))
        << text("preset-answer");
    EXPECT_TRUE(hidden("preset-file-waiting")) << text("preset-file-waiting");
    EXPECT_TRUE(listShows({"Evening", "Quiet"}));
    EXPECT_EQ(onDisk(file).find("Quiet"), std::string::npos);

    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(settles([&] { return onDisk(file).find("<preset name=\"Quiet\"><pair>") != std::string::npos; }))
        << onDisk(file);
    EXPECT_EQ(onDisk(file).find("Late"), std::string::npos);
    EXPECT_TRUE(listShows({"Evening", "Quiet"}));
    EXPECT_EQ(problems(), "");
}

// Whatever became of a save, the list is read again and shows what the presets hold: refused,
// what the file holds now (with a preset another hand added since the list was read); waiting,
// beside the file or in memory only, the saved preset beside those listed before.
TEST_F(StoreOutcomesPageTest, AfterEverySaveOutcomeTheListShowsWhatThePresetsHold)
{
    withHiddenWindow(); // its timer tries the file again
    OPEN_SHELL();
    const std::wstring file = showPresets();
    importKept(file, "Evening", 60);
    ASSERT_TRUE(listShows({"Evening"}));
    const std::string kept = onDisk(file);
    const char* const byHand[] = {"Morning", "Night"};
    size_t next = 0;
    for (const Refusal& cause : refusals(file)) {
        SCOPED_TRACE(cause.cause);
        const std::string added = byHand[next++];
        ASSERT_TRUE(writeFileText(file, kept + "<preset name=\"" + added +
                                            "\"><pair><vcp value=\"16\"/><value value=\"30\"/></pair></preset>"));
        cause.make();
        savePreset("Quiet");
        EXPECT_TRUE(reads("preset-answer", "The preset was not saved: " + cause.why)) << text("preset-answer");
        EXPECT_TRUE(listShows({"Evening", added}));
        cause.mend();
        ASSERT_TRUE(writeFileText(file, kept));
    }

    const HANDLE held = heldByAnotherProgram(file);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    savePreset("Quiet");
    EXPECT_TRUE(reads("preset-answer", "The preset was not saved yet: waiting for the file.")) << text("preset-answer");
    EXPECT_TRUE(reads("preset-file-waiting", kWaitingLine)) << text("preset-file-waiting");
    EXPECT_TRUE(listShows({"Evening", "Night", "Quiet"}));
    // Nor can the disk take the side file now.
    sim::Disk& disk = machine().component<sim::Disk>();
    disk.failWritesAfter(0);
    savePreset("Late");
    EXPECT_TRUE(reads("preset-file-waiting", kInMemoryLine)) << text("preset-file-waiting");
    EXPECT_TRUE(listShows({"Evening", "Late", "Night", "Quiet"}));

    disk.failWritesAfter(std::nullopt);
    CloseHandle(held);
    EXPECT_TRUE(hidden("preset-file-waiting"));
    EXPECT_TRUE(settles([&] { return onDisk(file).find("\"Late\"") != std::string::npos; })) << onDisk(file);
    EXPECT_EQ(problems(), "");
}

// Deleting and importing are told once the file has what became of them: refused, the list goes
// back to what the file keeps; held, they wait beside the file, or in memory only when that cannot
// be written either; a later write that works clears the line.
TEST_F(StoreOutcomesPageTest, APresetDeletionOrImportTellsWhatBecameOfIt)
{
    withHiddenWindow(); // its timer tries the file again
    OPEN_SHELL();
    const std::wstring file = showPresets();
    const std::wstring evening = presetExport("Evening", 60);
    importKept(file, "Quiet", 20);
    const std::string before = onDisk(file);
    for (const Refusal& cause : refusals(file)) {
        SCOPED_TRACE(cause.cause);
        cause.make();
        deleteShown();
        EXPECT_TRUE(reads("preset-answer", "\"Quiet\" was not deleted: " + cause.why)) << text("preset-answer");
        EXPECT_TRUE(listShows({"Quiet"}));
        importFrom(evening);
        EXPECT_TRUE(reads("preset-answer", "Nothing was imported: " + cause.why)) << text("preset-answer");
        EXPECT_TRUE(listShows({"Quiet"}));
        cause.mend();
        EXPECT_TRUE(hidden("preset-file-waiting"));
        EXPECT_EQ(onDisk(file), before);
    }

    const HANDLE held = heldByAnotherProgram(file);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    deleteShown();
    EXPECT_TRUE(reads("preset-answer", "Deleted \"Quiet\".")) << text("preset-answer");
    EXPECT_TRUE(reads("preset-file-waiting", kWaitingLine)) << text("preset-file-waiting");
    EXPECT_TRUE(listShows({}));
    // Nor can the disk take the side file now.
    sim::Disk& disk = machine().component<sim::Disk>();
    disk.failWritesAfter(0);
    importFrom(evening);
    EXPECT_TRUE(reads("preset-answer", "Imported.")) << text("preset-answer");
    EXPECT_TRUE(reads("preset-file-waiting", kInMemoryLine)) << text("preset-file-waiting");
    EXPECT_TRUE(listShows({"Evening"}));
    EXPECT_EQ(onDisk(file), before);

    disk.failWritesAfter(std::nullopt);
    CloseHandle(held);
    EXPECT_TRUE(hidden("preset-file-waiting"));
    EXPECT_TRUE(settles([&] {
        const std::string kept = onDisk(file);
        return kept.find("Evening") != std::string::npos && kept.find("Quiet") == std::string::npos;
    })) << onDisk(file);
    EXPECT_EQ(problems(), "");
}

TEST_F(StoreOutcomesPageTest, AProfileImportThatTookNothingSaysWhy)
{
    OPEN_SHELL();
    ASSERT_TRUE(showPage("profiles"));
    sim::FileDialogs& dialogs = machine().component<sim::FileDialogs>();
    sim::Registry& registry = machine().component<sim::Registry>();
    const std::string profile = "<?xml version=\"1.0\"?><tintwell><profile><name>Evening</name><mode>2</mode>"
                                "<contrast>3</contrast></profile></tintwell>";
    const struct {
        const char* file;
        std::string content;
        bool refusing;
        std::string told;
    } imports[] = {
        // What the Monitor page exports is no profile file, though it reads as XML.
        {"presets.xml", "<?xml version=\"1.0\"?><presets pnp=\"DEL40EE\"><preset name=\"Quiet\"/></presets>", false,
         kDocuments + "presets.xml is not a profile file. No profile was changed."},
        {"empty.profile", "<?xml version=\"1.0\"?><tintwell/>", false,
         kDocuments + "empty.profile holds no profile Monovue can use. No profile was changed."},
        {"evening.profile", profile, true,
         "No profile of " + kDocuments + "evening.profile was imported: the settings could not be stored."},
        {"evening.profile", profile, false, "The profiles of " + kDocuments + "evening.profile were imported."},
    };
    for (const auto& import : imports) {
        SCOPED_TRACE(import.told);
        const std::wstring path = std::wstring(kDocuments.begin(), kDocuments.end()) +
                                  std::wstring(import.file, import.file + std::strlen(import.file));
        ASSERT_TRUE(writeFileText(path, import.content));
        registry.refuseChanges(import.refusing);
        dialogs.answerNext(path);
        chromium().click("#profile-import");
        EXPECT_TRUE(reads("profile-answer", import.told)) << text("profile-answer");
        registry.refuseChanges(false);
    }
    EXPECT_EQ(problems(), "");
}

} // namespace
} // namespace test
