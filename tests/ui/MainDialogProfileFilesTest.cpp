// The main dialog's import and export of older colour profiles through the common file dialogs
// (scripted as the user answers them): what the dialogs ask for, a profile carried out and back
// in, files that are no profile file, a file that is replaced only when the user agrees or
// cannot be replaced, Cancel, and a save that is refused told to the page.
#include "MainDialogFixture.h"

#include "support/MachineFiles.h"

#include <sim/FileDialogs.h>
#include <sim/MessageBoxes.h>
#include <sim/Registry.h>

#include <commdlg.h>

#include <gmock/gmock.h>

namespace {

const std::wstring kDocuments = L"C:\\Users\\User\\Documents";
constexpr DWORD kGamerMode = 2;

// The path as a JSON text holds it: each backslash doubled.
std::wstring jsonPath(const std::wstring& path)
{
    std::wstring escaped;
    for (wchar_t c : path) {
        escaped += c;
        if (c == L'\\')
            escaped += c;
    }
    return escaped;
}

class MainDialogProfileFilesTest : public test::MainDialogTest {
protected:
    void SetUp() override
    {
        startSettledProduct();
        installPage();
        openMainDialog();
        for (const wchar_t* function : {L"vmk_refresh", L"update_Data"})
            mainPage().defineFunction(function, [](const auto&) { return S_OK; });
    }

    sim::FileDialogs& dialogs() { return machine().component<sim::FileDialogs>(); }
    sim::MessageBoxes& boxes() { return machine().component<sim::MessageBoxes>(); }

    // A profile "name" of the Gamer mode whose contrast is `contrast`; the page hears it was
    // saved (its word replaces an earlier refusal's).
    void saveGamerProfile(const std::wstring& name, int contrast)
    {
        js(L"jsSetMode", {number(kGamerMode)});
        js(L"jsSetSliderValue", {text(L"Contrast"), number(contrast)});
        js(L"jsSaveProfile", {number(kGamerMode), text(name)});
        EXPECT_THAT(notices(), testing::ElementsAre(profileNotice(L"evt.profile_save", L"done", name)));
    }
    static std::wstring gamerKey(const std::wstring& name) { return L"Profiles\\2\\" + name; }
    // The notice the page gets of a save or delete of the named profiles; one not done says why
    // ("no_room", "not_stored").
    static std::wstring profileNotice(const std::wstring& name, const std::wstring& result, const std::wstring& names,
                                      const std::wstring& reason = {})
    {
        return L"{\"name\":\"" + name + L"\",\"result\":\"" + result + L"\",\"file\":\"" + names + L"\"" +
               (reason.empty() ? L"" : L",\"reason\":\"" + reason + L"\"") + L"}";
    }

    // The notice the page gets once a dialog closed with a file chosen.
    static std::wstring fileNotice(const std::wstring& name, const std::wstring& result, const std::wstring& path)
    {
        return L"{\"name\":\"" + name + L"\",\"result\":\"" + result + L"\",\"file\":\"" + jsonPath(path) + L"\"}";
    }

    // The profile notices the page received since the last call, once the presenter's jobs ran
    // (application sync announces itself whenever its plug-in gets running).
    std::vector<std::wstring> notices()
    {
        pumpMain();
        pumpMain();
        std::vector<std::wstring> texts;
        for (const std::vector<std::wstring>& arguments : mainPage().callsOf(L"update_Data"))
            if (arguments.empty() || arguments.front().find(L"\"evt.profile_") != std::wstring::npos)
                texts.push_back(arguments.empty() ? L"" : arguments.front());
        mainPage().clearCalls();
        return texts;
    }
};

TEST_F(MainDialogProfileFilesTest, AProfileGoesOutToAFileAndComesBackFromIt)
{
    saveGamerProfile(L"Warm", 7);
    mainPage().clearCalls();

    dialogs().answerNext(kDocuments + L"\\warm");
    js(L"jsExportProfiles", {number(kGamerMode), text(L"Warm")});
    const std::wstring exported = kDocuments + L"\\warm.profile";
    EXPECT_THAT(notices(), testing::ElementsAre(fileNotice(L"evt.profile_export", L"done", exported)));
    EXPECT_THAT(test::fileText(exported),
                testing::HasSubstr("<tintwell><profile><name>Warm</name><mode>2</mode><colorspace>4</colorspace>"
                                   "<contrast>7</contrast>"));

    js(L"jsDeleteProfiles", {number(kGamerMode), text(L"Warm")});
    ASSERT_FALSE(test::userKeyExists(gamerKey(L"Warm")));
    dialogs().answerNext(exported);
    js(L"jsImportProfiles", {number(0)}); // the file's own mode decides, not the page's
    EXPECT_THAT(notices(), testing::ElementsAre(profileNotice(L"evt.profile_delete", L"done", L"Warm"),
                                                fileNotice(L"evt.profile_import", L"done", exported)));
    EXPECT_EQ(test::userDword(L"Contrast", gamerKey(L"Warm")), 7u);
    EXPECT_EQ(test::userDword(L"ColorSpace", gamerKey(L"Warm")), 4u);

    const std::vector<sim::FileDialogRecord> shown = dialogs().shown();
    ASSERT_EQ(shown.size(), 2u);
    const std::vector<sim::FileTypeFilter> profileFiles{{L"profile", L"*.profile"}};
    for (const sim::FileDialogRecord& dialog : shown) {
        EXPECT_EQ(dialog.owner, reinterpret_cast<uint64_t>(mainDialog().hwnd()));
        EXPECT_EQ(dialog.filters, profileFiles);
        EXPECT_EQ(dialog.initialFolder, kDocuments);
        EXPECT_EQ(dialog.initialName, L"");
        EXPECT_EQ(dialog.flags & (OFN_ENABLESIZING | OFN_PATHMUSTEXIST), DWORD(OFN_ENABLESIZING | OFN_PATHMUSTEXIST));
    }
    EXPECT_TRUE(shown[0].save);
    EXPECT_EQ(shown[0].title, L"Specify Profile to Export");
    EXPECT_EQ(shown[0].defaultExtension, L"profile");
    EXPECT_FALSE(shown[1].save);
    EXPECT_EQ(shown[1].title, L"Select Profile to Import");
    EXPECT_EQ(shown[1].flags & OFN_FILEMUSTEXIST, DWORD(OFN_FILEMUSTEXIST));
}

TEST_F(MainDialogProfileFilesTest, AnImportOfMoreThanAThousandProfilesTellsThePageHowManyItSkipped)
{
    std::string profiles = "<?xml version=\"1.0\"?><tintwell>";
    for (int i = 0; i < 1002; ++i)
        profiles += "<profile><name>Bulk" + std::to_string(i) + "</name><mode>6</mode></profile>";
    const std::wstring path = kDocuments + L"\\bulk.profile";
    ASSERT_TRUE(test::writeFileText(path, profiles + "</tintwell>"));
    mainPage().clearCalls();
    dialogs().answerNext(path);
    js(L"jsImportProfiles", {number(kGamerMode)});
    EXPECT_THAT(notices(), testing::ElementsAre(L"{\"name\":\"evt.profile_import\",\"result\":\"done\",\"file\":\"" +
                                                jsonPath(path) + L"\",\"skipped\":2}"));
    EXPECT_TRUE(test::userKeyExists(L"Profiles\\6\\Bulk999"));
    EXPECT_FALSE(test::userKeyExists(L"Profiles\\6\\Bulk1000"));

    // The full mode takes no new name from a save either, and the page is told.
    js(L"jsSaveProfile", {number(6), text(L"Later")});
    EXPECT_THAT(notices(), testing::ElementsAre(profileNotice(L"evt.profile_save", L"failed", L"Later", L"no_room")));
    EXPECT_FALSE(test::userKeyExists(L"Profiles\\6\\Later"));
}

// A registry that takes no change (a full disk, a damaged hive) leaves no part of the profile,
// and the page is told why, as it is of a full mode; the next save goes through and says so. A
// delete the registry refuses leaves the profile, and is told likewise.
TEST_F(MainDialogProfileFilesTest, ASaveTheRegistryRefusesIsToldToThePage)
{
    js(L"jsSetMode", {number(kGamerMode)});
    mainPage().clearCalls();
    sim::Registry& registry = machine().component<sim::Registry>();
    registry.refuseChanges(true);
    js(L"jsSaveProfile", {number(kGamerMode), text(L"Warm")});
    registry.refuseChanges(false);
    EXPECT_THAT(notices(), testing::ElementsAre(profileNotice(L"evt.profile_save", L"failed", L"Warm", L"not_stored")));
    EXPECT_FALSE(test::userKeyExists(gamerKey(L"Warm")));

    saveGamerProfile(L"Warm", 7);
    EXPECT_EQ(test::userDword(L"Contrast", gamerKey(L"Warm")), 7u);

    registry.refuseChanges(true);
    js(L"jsDeleteProfiles", {number(kGamerMode), text(L"Warm,Gone")});
    registry.refuseChanges(false);
    EXPECT_THAT(notices(),
                testing::ElementsAre(profileNotice(L"evt.profile_delete", L"failed", L"Warm,Gone", L"not_stored")));
    EXPECT_TRUE(test::userKeyExists(gamerKey(L"Warm")));
    // A profile already gone is no refusal.
    js(L"jsDeleteProfiles", {number(kGamerMode), text(L"Warm,Gone")});
    EXPECT_THAT(notices(), testing::ElementsAre(profileNotice(L"evt.profile_delete", L"done", L"Warm,Gone")));
    EXPECT_FALSE(test::userKeyExists(gamerKey(L"Warm")));
}

TEST_F(MainDialogProfileFilesTest, AFileThatIsNoProfileFileFailsAndChangesNoProfile)
{
    saveGamerProfile(L"Kept", 3);
    const std::string truncated = "<?xml version=\"1.0\"?><tintwell><profile><name>Kept</name><mode>2</mode>"
                                  "<contrast>-9</contrast>";
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"plain text", "contrast=-9"},
        {"cut off in a profile", truncated},
        {"not UTF-8 markup", std::string("\xff\xfe<\0t\0", 6)},
    };
    for (const auto& c : cases) {
        const std::wstring path = kDocuments + L"\\bad.profile";
        ASSERT_TRUE(test::writeFileText(path, c.bytes)) << c.what;
        mainPage().clearCalls();
        dialogs().answerNext(path);
        js(L"jsImportProfiles", {number(kGamerMode)});
        EXPECT_THAT(notices(), testing::ElementsAre(fileNotice(L"evt.profile_import", L"failed", path)))
            << c.what;
        EXPECT_EQ(test::userDword(L"Contrast", gamerKey(L"Kept")), 3u) << c.what;
    }
}

TEST_F(MainDialogProfileFilesTest, AnExportThatCannotReplaceTheFileFailsAndKeepsIt)
{
    saveGamerProfile(L"Warm", 7);
    const std::wstring path = kDocuments + L"\\kept.profile";
    ASSERT_TRUE(test::writeFileText(path, "earlier"));
    ASSERT_TRUE(SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
    mainPage().clearCalls();

    dialogs().answerNext(path);
    boxes().answerNext(IDYES);
    js(L"jsExportProfiles", {number(kGamerMode), text(L"Warm")});
    EXPECT_THAT(notices(), testing::ElementsAre(fileNotice(L"evt.profile_export", L"failed", path)));
    EXPECT_EQ(test::fileText(path), "earlier");
}

// A file of the chosen name, perhaps a note of the user's, is replaced only once the user says
// so: "No" keeps it and the dialog asks for another name; "Yes" replaces it.
TEST_F(MainDialogProfileFilesTest, AnExportOverAnExistingFileAsksFirstAndKeepsItOnNo)
{
    saveGamerProfile(L"Warm", 7);
    const std::wstring note = kDocuments + L"\\note.profile";
    ASSERT_TRUE(test::writeFileText(note, "the user's own note"));
    mainPage().clearCalls();

    dialogs().answerNext(note);
    boxes().answerNext(IDNO);
    dialogs().cancelNext();
    js(L"jsExportProfiles", {number(kGamerMode), text(L"Warm")});
    EXPECT_THAT(notices(), testing::ElementsAre(L"{\"name\":\"evt.profile_export\",\"result\":\"cancelled\"}"));
    EXPECT_EQ(test::fileText(note), "the user's own note");
    const std::vector<sim::MessageBoxRecord> asked = boxes().shown();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, L"Confirm Save As");
    EXPECT_EQ(asked[0].text, L"note.profile already exists.\nDo you want to replace it?");
    EXPECT_EQ(asked[0].answer, IDNO);

    dialogs().answerNext(note);
    boxes().answerNext(IDYES);
    js(L"jsExportProfiles", {number(kGamerMode), text(L"Warm")});
    EXPECT_THAT(notices(), testing::ElementsAre(fileNotice(L"evt.profile_export", L"done", note)));
    EXPECT_THAT(test::fileText(note), testing::HasSubstr("<name>Warm</name>"));
    EXPECT_EQ(boxes().shown().size(), 2u);
}

TEST_F(MainDialogProfileFilesTest, CancelledDialogsChangeNothingAndTellThePageSo)
{
    saveGamerProfile(L"Warm", 7);
    const std::wstring existing = kDocuments + L"\\warm.profile";
    ASSERT_TRUE(test::writeFileText(existing, "earlier"));
    mainPage().clearCalls();

    dialogs().cancelNext();
    js(L"jsExportProfiles", {number(kGamerMode), text(L"Warm")});
    dialogs().cancelNext();
    js(L"jsImportProfiles", {number(kGamerMode)});

    EXPECT_EQ(dialogs().shown().size(), 2u);
    EXPECT_THAT(notices(), testing::ElementsAre(L"{\"name\":\"evt.profile_export\",\"result\":\"cancelled\"}",
                                                L"{\"name\":\"evt.profile_import\",\"result\":\"cancelled\"}"));
    EXPECT_EQ(test::fileText(existing), "earlier");
    EXPECT_EQ(test::userDword(L"Contrast", gamerKey(L"Warm")), 7u);
}

} // namespace
