// What the Monitor and Colour profiles pages tell when the store did not take the person's
// change, read as displayed: a preset save refused by a read-only file or a full disk, or held by
// another program (and then written once it is free); a profile import of a file of another
// kind, of a profile file without profiles, and of one the settings did not take.
#include "PageControls.h"

#include "support/MachineFiles.h"

#include <IStorage.h>
#include <ProductKey.h>

#include <sim/Disk.h>
#include <sim/FileDialogs.h>
#include <sim/Registry.h>

#include <nlohmann/json.hpp>

#include <cstring>
#include <functional>
#include <string>

namespace test {
namespace {

const std::string kDocuments = "C:\\Users\\User\\Documents\\";
const std::string kWaitingLine =
    "The file is in use by another program. The change will be saved when it is free.";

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
};

TEST_F(StoreOutcomesPageTest, APresetSaveTellsWhatBecameOfIt)
{
    OPEN_SHELL();
    ASSERT_TRUE(showPage("monitor"));
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('preset-controls').hidden"))
        << chromium().evaluate("document.body.innerText").dump();
    const std::wstring file = presetFile();
    ASSERT_TRUE(settles([&] { return fileExists(file); }));
    const std::string before = onDisk(file);
    sim::Disk& disk = machine().component<sim::Disk>();

    const struct {
        const char* cause;
        std::function<void()> make;
        std::function<void()> mend;
        std::string told;
    } causes[] = {
        {"read-only file", [&] { ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY)); },
         [&] { ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL)); },
         "The preset was not saved: the presets file is read-only or may not be written."},
        {"full disk", [&] { disk.failWritesAfter(10); }, [&] { disk.failWritesAfter(std::nullopt); },
         "The preset was not saved: the disk is full."},
    };
    for (const auto& cause : causes) {
        SCOPED_TRACE(cause.cause);
        cause.make();
        savePreset("Quiet");
        EXPECT_TRUE(reads("preset-answer", cause.told)) << text("preset-answer");
        cause.mend();
        EXPECT_TRUE(chromium().waitFor("document.getElementById('preset-list').options.length === 0"));
        EXPECT_TRUE(hidden("preset-file-waiting"));
        EXPECT_EQ(onDisk(file), before);
    }
    EXPECT_EQ(problems(), "");
}

// Held by another program as the preset is saved: the page says the change waits, and once the
// file is free the line goes and the preset is in the file.
TEST_F(StoreOutcomesPageTest, APresetSavedWhileTheFileIsHeldIsToldToWaitAndThenWritten)
{
    withHiddenWindow(); // its timer tries the file again
    OPEN_SHELL();
    ASSERT_TRUE(showPage("monitor"));
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('preset-controls').hidden"));
    const std::wstring file = presetFile();
    ASSERT_TRUE(settles([&] { return fileExists(file); }));
    const HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    savePreset("Quiet");
    EXPECT_TRUE(reads("preset-answer", "The preset was not saved yet: waiting for the file.")) << text("preset-answer");
    EXPECT_TRUE(reads("preset-file-waiting", kWaitingLine)) << text("preset-file-waiting");
    EXPECT_EQ(onDisk(file).find("Quiet"), std::string::npos);

    CloseHandle(held);
    EXPECT_TRUE(hidden("preset-file-waiting"));
    EXPECT_TRUE(settles([&] { return onDisk(file).find("<preset name=\"Quiet\"><pair>") != std::string::npos; }))
        << onDisk(file);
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
