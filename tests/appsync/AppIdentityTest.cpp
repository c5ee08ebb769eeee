// Application identities: how paths, host windows and packaged-application ids become keys, and
// which identities count as the same application.
#include "support/MachineTest.h"

#include <AppID.h>
#include <AppText.h>
#include <AppWindows.h>
#include <FileDescription.h>
#include <ProcessInfo.h>

#include <sim/Disk.h>
#include <sim/ResourceFile.h>
#include <sim/Text.h>

#include <algorithm>
#include <vector>

using VMK::AppID;
using VMK::AppInfo;

namespace {

class AppIdentityTest : public test::MachineTest {
protected:
    // Puts a notepad.exe on the simulated disk whose version resource gives the FileDescription
    // "Notepad". The key and display-name cases read their names from it.
    AppIdentityTest()
    {
        sim::ResourceFile notepad;
        sim::VersionInfo version;
        version.tables.push_back({0x0409, 1200, {{L"FileDescription", L"Notepad"}}});
        notepad.setVersion(version);
        machine().component<sim::Disk>().writeFile(L"C:\\Windows\\notepad.exe", notepad.bytes());
    }

    // Takes the id by value, so the caller's id gets no window information. The sameness cases
    // compare a windowed copy against the bare original.
    static AppID windowed(AppID id, const std::wstring& className, const std::wstring& title)
    {
        id.setWindowInfo(className, title);
        return id;
    }
};

TEST_F(AppIdentityTest, IdentitiesAreBuiltFromPathsHostWindowsAndModelIds)
{
    // Each case is one path, name and kind passed to AppID, with the key and fields it must
    // produce.
    const struct {
        const wchar_t* path;
        const wchar_t* name;
        int kind;
        const wchar_t* key;
        const wchar_t* exeName;
        const wchar_t* folder;
        bool byModelId;
        bool isPackaged;
    } cases[] = {
        // The Windows folder stands as "($WinDir)"; the name comes from the version resource.
        {L"c:\\windows\\notepad.exe", L"", 0, L"($WinDir)notepad.exeNotepad", L"notepad.exe", L"c:\\windows", false, false},
        // A bare executable name has no path.
        {L"notepad.exe", L"", 0, L"notepad.exe", L"notepad.exe", L"", false, false},
        {L"Microsoft.WindowsCalculator_8wekyb3d8bbwe!App,Calculator", L"Calculator", 0, L"Calculator", L"", L"", true, true},
        // Its package part holds no ".": a program path.
        {L"c:\\program files\\my_app\\run!.exe", L"Run", 0, L"c:\\program files\\my_apprun!.exeRun", L"run!.exe",
         L"c:\\program files\\my_app", false, false},
        // Its package part is a path: a program, never a packaged identity named "\game.exe".
        {L"d:\\games\\v1.2_beta!\\game.exe", L"Game", 0, L"d:\\games\\v1.2_beta!game.exeGame", L"game.exe",
         L"d:\\games\\v1.2_beta!", false, false},
        // A display name after "," may hold ":".
        {L"Contoso.App_abc123!App,Name: Sub", L"Name: Sub", 0, L"Name: Sub", L"", L"", true, true},
        {L"dllhost.exe", L"Photos", 0, L"#dllhost.exe#photosPhotos", L"#dllhost.exe#photos", L"", false, false},
        {L"c:\\windows\\system32\\rundll32.exe", L"Control", 0, L"#rundll32.exe#controlControl",
         L"#rundll32.exe#control", L"", false, false},
        {L"c:\\windows\\system32\\wwahost.exe", L"Game Hub", 1, L"#wwahost.exe#Game HubGame Hub", L"#wwahost.exe#Game Hub",
         L"", false, true},
        {L"c:\\program files\\windowsapps\\contoso.calc_1.0_x64__8we\\calc.exe", L"Calc", 1,
         L"c:\\program files\\windowsapps\\contoso.calc_1.0_x64__8wecalc.exeCalc", L"calc.exe",
         L"c:\\program files\\windowsapps\\contoso.calc_1.0_x64__8we", false, true},
    };
    // In the Windows folder the key is "($WinDir)", then the exe name, then the name:
    // "c:\windows\notepad.exe" gives "($WinDir)notepad.exeNotepad". Elsewhere the folder, exe name
    // and name are joined with no separator, as in "c:\program files\my_app" + "run!.exe" + "Run".
    // A packaged model id keys on its display name alone. For dllhost.exe and rundll32.exe the exe
    // name becomes "#host#name" with the name lower-cased, while wwahost.exe keeps "Game Hub" as
    // given.
    for (const auto& c : cases) {
        const AppID id(c.path, c.name, L"", 0, c.kind);
        EXPECT_EQ(id.getKey(), c.key) << c.path;
        EXPECT_EQ(id.exeName, c.exeName) << c.path;
        EXPECT_EQ(id.folder, c.folder) << c.path;
        EXPECT_EQ(id.byModelId, c.byModelId) << c.path;
        EXPECT_EQ(id.isPackaged, c.isPackaged) << c.path;
    }

    // Kind 0 is passed, yet the model id sets kind 1. The fields split the text: packageName ends
    // before "_", familyName before "!", and modelId before ",".
    const AppID calculator(L"Microsoft.WindowsCalculator_8wekyb3d8bbwe!App,Calculator", L"Calculator", L"", 0, 0);
    EXPECT_EQ(calculator.kind, 1);
    EXPECT_EQ(calculator.packageName, L"Microsoft.WindowsCalculator");
    EXPECT_EQ(calculator.familyName, L"Microsoft.WindowsCalculator_8wekyb3d8bbwe");
    EXPECT_EQ(calculator.modelId, L"Microsoft.WindowsCalculator_8wekyb3d8bbwe!App");
    EXPECT_EQ(AppID(L"Contoso.App_abc123!App,Name: Sub", L"", L"", 0, 0).modelId, L"Contoso.App_abc123!App");
    // Notepad's display name comes from its version resource. The bare name has no file to read
    // and falls back to its exe name.
    EXPECT_EQ(AppID(L"c:\\windows\\notepad.exe", L"", L"", 0, 0).getDisplayName(), L"Notepad");
    EXPECT_EQ(AppID(L"notepad.exe", L"", L"", 0, 0).getDisplayName(), L"notepad.exe");
}

TEST_F(AppIdentityTest, SameApplicationDecisions)
{
    const AppID runningNotepad(L"c:\\windows\\system32\\notepad.exe", L"Editor", L"", 0, 0);
    const AppID runningSearch(L"c:\\windows\\systemapps\\search\\searchui.exe", L"Search", L"", 0, 0);
    // A stored identity in the "($WinDir)" and "($*)" forms, set against the running program's
    // full path.
    const AppID storedSearch(L"($WinDir)\\searchui.exe", L"($*)", L"", 0, 0);
    const AppID photos(L"dllhost.exe", L"Photos", L"", 0, 0);
    const AppID viewer(L"dllhost.exe", L"Viewer", L"", 0, 0);
    const AppID tool(L"c:\\tools\\tool.exe", L"Tool", L"", 0, 0);
    std::list<AppInfo> one{AppInfo(L"c:\\other\\editor.exe", L"Other", 0, L"")};
    // A list with one entry: the case below shows that its main fields decide.
    const AppID singleAlternative(one);
    std::list<AppInfo> several{AppInfo(L"c:\\a\\alpha.exe", L"Alpha", 0, L""),
                               AppInfo(L"($WinDir)\\system32\\notepad.exe", L"", 0, L""),
                               AppInfo(L"tool.exe", L"", 0, L"")};
    // A list with several entries: each is tried on its own against the other side, and one match
    // is enough.
    const AppID alternatives(several);

    const struct {
        const char* what;
        AppID a;
        AppID b;
        bool same;
    } cases[] = {
        {"a bare name matches the running program by its executable name", AppID(L"notepad.exe", L"", L"", 0, 0),
         runningNotepad, true},
        {"a ($*) name never decides; both in the Windows folder, the executable names do", storedSearch, runningSearch,
         true},
        {"the same path in another case", AppID(L"C:\\Tools\\Tool.exe", L"Tool", L"", 0, 0), tool, true},
        {"equal names with different executables", AppID(L"c:\\x\\one.exe", L"Same", L"", 0, 0),
         AppID(L"c:\\y\\two.exe", L"Same", L"", 0, 0), false},
        {"paths outside the Windows folder decide", AppID(L"c:\\x\\tool.exe", L"", L"", 0, 0), tool, false},
        {"two host windows with different titles", photos, viewer, false},
        {"equal keys with different titles", windowed(tool, L"ToolFrame", L"one"), windowed(tool, L"ToolFrame", L"two"),
         false},
        {"equal keys, one side without a window", windowed(tool, L"ToolFrame", L"one"), tool, true},
        {"packaged identities of one family", AppID(L"Contoso.App_abc123!App,Contoso", L"Contoso", L"", 0, 0),
         AppID(L"Contoso.App_abc123!Other,Second", L"Second", L"", 0, 0), true},
        {"one alternative: the main fields decide", singleAlternative, AppID(L"c:\\other\\editor.exe", L"", L"", 0, 0),
         true},
        {"several alternatives: one by name", alternatives, AppID(L"c:\\q\\q.exe", L"Alpha", L"", 0, 0), true},
        {"several alternatives: one in the Windows folder by executable name", alternatives, runningNotepad, true},
        {"several alternatives: one by file name against a bare name", alternatives, AppID(L"alpha.exe", L"", L"", 0, 0),
         true},
        {"several alternatives: a path decides where both have one", alternatives, tool, false},
        {"several alternatives: none", alternatives, AppID(L"c:\\q\\q.exe", L"Q", L"", 0, 0), false},
    };
    // compare returns 0 for the same application. Only that is checked here, not the sign.
    for (const auto& c : cases)
        EXPECT_EQ(c.a.compare(c.b) == 0, c.same) << c.what;
}

TEST_F(AppIdentityTest, ContainersOrderIdentitiesStrictlyWhileSameApplicationIsAWalk)
{
    std::list<AppInfo> several{AppInfo(L"c:\\a\\alpha.exe", L"Alpha", 0, L""), AppInfo(L"tool.exe", L"", 0, L"")};
    const std::vector<AppID> ids{
        AppID(L"tool.exe", L"", L"", 0, 0),
        AppID(L"c:\\a\\tool.exe", L"A", L"", 0, 0),
        AppID(L"c:\\b\\tool.exe", L"B", L"", 0, 0),
        windowed(AppID(L"c:\\b\\tool.exe", L"B", L"", 0, 0), L"Frame", L"one"),
        windowed(AppID(L"c:\\b\\tool.exe", L"B", L"", 0, 0), L"Frame", L"two"),
        AppID(L"c:\\windows\\notepad.exe", L"", L"", 0, 0),
        AppID(L"($WinDir)\\searchui.exe", L"($*)", L"", 0, 0),
        AppID(L"dllhost.exe", L"Photos", L"", 0, 0),
        AppID(L"Microsoft.WindowsCalculator_8wekyb3d8bbwe!App,Calculator", L"Calculator", L"", 0, 0),
        AppID(several),
    };
    // "Same application" is not transitive: the bare name is both named programs.
    EXPECT_EQ(ids[0].compare(ids[1]), 0);
    // ids[0] matches both ids[1] and ids[2], but those two differ. compare is therefore not
    // transitive and cannot order a sorted container.
    EXPECT_EQ(ids[0].compare(ids[2]), 0);
    EXPECT_NE(ids[1].compare(ids[2]), 0);

    // Checks every pair and every one of the 1000 triples of the ten ids for irreflexivity,
    // asymmetry, transitivity and transitive equivalence. std::sort needs these rules.
    const VMK::AppIDKeyOrder less;
    const auto equivalent = [&](const AppID& a, const AppID& b) { return !less(a, b) && !less(b, a); };
    for (const AppID& a : ids) {
        EXPECT_FALSE(less(a, a)) << a.getKey();
        for (const AppID& b : ids) {
            if (less(a, b))
                EXPECT_FALSE(less(b, a));
            for (const AppID& c : ids) {
                if (less(a, b) && less(b, c))
                    EXPECT_TRUE(less(a, c));
                if (equivalent(a, b) && equivalent(b, c))
                    EXPECT_TRUE(equivalent(a, c));
            }
        }
    }
    // A walk finds a program through the bare name in any container.
    std::vector<AppID> sorted(ids.begin() + 1, ids.end());
    // The bare name is left out of the sorted list. FindSameApp must still find one of its
    // matching programs, and a program that matches none gives end().
    std::sort(sorted.begin(), sorted.end(), less);
    EXPECT_NE(VMK::FindSameApp(sorted, ids[0]), sorted.end());
    EXPECT_EQ(VMK::FindSameApp(sorted, AppID(L"c:\\z\\zeta.exe", L"Zeta", L"", 0, 0)), sorted.end());
}

TEST(AppIdentityText, ApplicationUserModelIds)
{
    const struct {
        const wchar_t* text;
        bool id;
        bool full;
    } cases[] = {
        {L"Microsoft.WindowsCalculator_8wekyb3d8bbwe!App", true, true},
        {L"Contoso.App_abc123!App,Name: Sub", true, true},
        {L"Contoso.App_abc123", false, false},
        {L".App_abc!App", false, true},
        {L"Contoso._abc!App", false, true},
        {L"c:\\program files\\my_app\\run!.exe", false, false},
        {L"d:\\games\\v1.2_beta!\\game.exe", false, false},
        {L"d:v1.2_beta!game.exe", false, true},
        {L"Contoso.App_abc!", true, false},
    };
    // The two tests disagree on some texts. "Contoso.App_abc!" counts as an id but not as full,
    // while ".App_abc!App" and "d:v1.2_beta!game.exe" count as full but not as ids. Paths with a
    // backslash are neither.
    for (const auto& c : cases) {
        EXPECT_EQ(VMK::IsAppUserModelId(c.text), c.id) << c.text;
        EXPECT_EQ(VMK::IsFullAppUserModelId(c.text), c.full) << c.text;
    }
}

TEST(AppIdentityText, TitlesAreCleanedToTheirLastPart)
{
    const struct {
        const wchar_t* title;
        bool result;
        const wchar_t* cleaned;
    } cases[] = {
        {L"Report.docx - Word", true, L"Word"},
        {L"Report - Editor", true, L"Editor"},
        {L"Notes", true, L"Notes"},
        {L"a - b -\t Tabbed  ", true, L"Tabbed"},
        {L"Trailing -", true, L""},
        {L"", false, L""},
    };
    for (const auto& c : cases) {
        // "stale" shows that the output is overwritten on every call, even when the empty title
        // returns false. The cleaned title is the text after the last " - " with spaces and tabs
        // trimmed, so "Trailing -" gives an empty string and still returns true.
        std::wstring out = L"stale";
        EXPECT_EQ(VMK::CleanWindowTitle(c.title, out), c.result) << c.title;
        EXPECT_EQ(out, c.cleaned) << c.title;
    }
}

TEST(AppIdentityText, DescriptionsFollowTheUsersLanguage)
{
    using T = VMK::TranslatedDescription;
    // Language ids. german is the user's language passed to ChooseDescription in every case.
    const WORD german = 0x0407, swissGerman = 0x0807, french = 0x040C, english = 0x0409, british = 0x0809;
    const struct {
        const char* what;
        std::vector<T> translations;
        std::wstring chosen;
    } cases[] = {
        {"the user's exact language ends the walk", {{french, L"Fr"}, {german, L"De"}, {english, L"En"}}, L"De"},
        {"the same primary language is taken", {{french, L"Fr"}, {swissGerman, L"Ch"}}, L"Ch"},
        {"otherwise US English", {{french, L"Fr"}, {english, L"En"}, {british, L"Gb"}}, L"En"},
        {"otherwise the first", {{french, L"Fr"}, {british, L"Gb"}}, L"Fr"},
        {"a later same-language pair replaces an earlier one", {{swissGerman, L"Ch"}, {0x0C07, L"At"}}, L"At"},
        {"empty texts are passed over", {{german, L""}, {french, L"Fr"}}, L"Fr"},
        {"none", {}, L""},
    };
    // An exact match ends the walk. Otherwise a text of the same primary language wins, a later
    // one replacing an earlier one; then US English; then the first text. Empty texts never count,
    // and an empty list gives an empty name.
    for (const auto& c : cases)
        EXPECT_EQ(VMK::ChooseDescription(c.translations, german), c.chosen) << c.what;
}

TEST_F(AppIdentityTest, FileDescriptionFallsBackToTheFileName)
{
    std::wstring name;
    // The path differs in case from the file the fixture wrote and still reaches its version
    // resource.
    VMK::GetFileDescriptionName(L"C:\\Windows\\NOTEPAD.EXE", name);
    EXPECT_EQ(name, L"Notepad");
    VMK::GetFileDescriptionName(L"C:\\Tools\\Missing.EXE", name);
    // With no file, the name is the lower-cased file name without its folder.
    EXPECT_EQ(name, L"missing.exe");
}

TEST_F(AppIdentityTest, PackageFamilyComesFromTheNativeInstallFolder)
{
    // The program runs under WOW64; packages lie in the machine's own Program Files.
    const struct {
        const wchar_t* path;
        const wchar_t* family;
    } cases[] = {
        {L"C:\\Program Files\\WindowsApps\\Microsoft.WindowsCalculator_10.1906.55.0_x64__8wekyb3d8bbwe\\Calculator.exe",
         L"Microsoft.WindowsCalculator_8wekyb3d8bbwe"},
        {L"c:\\program files\\windowsapps\\contoso.notes_1.0.0.0_x64__abc123\\notes.exe", L"contoso.notes_abc123"},
        {L"c:\\program files\\windowsapps\\contoso.notes_1.0.0.0_x64_abc123\\notes.exe", L"unchanged"},
        {L"c:\\program files (x86)\\windowsapps\\contoso.notes_1.0.0.0_x64__abc123\\notes.exe", L"unchanged"},
    };
    for (const auto& c : cases) {
        std::wstring family = L"unchanged";
        EXPECT_TRUE(VMK::GetPackageFamilyFromPath(c.path, family));
        EXPECT_EQ(family, c.family) << c.path;
    }
    // The package folder is the folder directly below WindowsApps, even for a file deeper inside
    // it. Under the (x86) Program Files there is none.
    EXPECT_EQ(VMK::GetPackageFolder(L"c:\\program files\\windowsapps\\contoso.notes_1_x64__abc\\bin\\notes.exe"),
              L"c:\\program files\\windowsapps\\contoso.notes_1_x64__abc");
    EXPECT_EQ(VMK::GetPackageFolder(L"c:\\program files (x86)\\windowsapps\\contoso.notes_1_x64__abc\\notes.exe"), L"");
}

TEST_F(AppIdentityTest, ManifestsGiveANameOnlyWhenReadableAndDirect)
{
    const std::string folder = "C:\\Program Files\\WindowsApps\\";
    const struct {
        const char* package;
        const char* manifest; // null: no file
        const wchar_t* name;
    } cases[] = {
        {"Plain_1_x64__a", "<Package><Properties><DisplayName>Plain App</DisplayName></Properties></Package>", L"Plain App"},
        {"Indirect_1_x64__a", "<Package><Properties><DisplayName>ms-resource:Name</DisplayName></Properties></Package>",
         L""},
        {"Broken_1_x64__a", "<Package><Properties><DisplayName>Half", L""},
        {"NoName_1_x64__a", "<Package><Properties/></Package>", L""},
        {"Missing_1_x64__a", nullptr, L""},
    };
    // Each package folder gets its own manifest, or none when the manifest pointer is null. Only a
    // literal DisplayName is taken: an "ms-resource:" reference, broken XML, a missing element or
    // a missing file all give an empty name.
    for (const auto& c : cases) {
        const std::wstring installFolder = sim::fromUtf8(folder + c.package);
        if (c.manifest) {
            const std::string text = c.manifest;
            machine().component<sim::Disk>().writeFile(installFolder + L"\\AppxManifest.xml",
                                                       std::vector<uint8_t>(text.begin(), text.end()));
        }
        EXPECT_EQ(VMK::GetPackageDisplayName(installFolder), c.name) << c.package;
    }
}

TEST(AppIdentityText, LongTextsAreCutToTheirBuffers)
{
    std::wstring name;
    // With 700 characters the call fails, yet name still holds the first 499, lower-cased.
    EXPECT_FALSE(VMK::GetLowerFileName(std::wstring(700, L'A'), name));
    EXPECT_EQ(name, std::wstring(499, L'a'));

    const std::wstring longTitle = L"Document - " + std::wstring(1500, L'x');
    std::wstring cleaned;
    // The part after " - " is 1500 characters and is kept whole.
    ASSERT_TRUE(VMK::CleanWindowTitle(longTitle, cleaned));
    EXPECT_EQ(cleaned.size(), 1500u);
}

TEST_F(AppIdentityTest, CleanedWindowTitlesAreCutToTheCallersBuffer)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = L"TitleTestWindow";
    ASSERT_TRUE(RegisterClassW(&windowClass));
    const std::wstring title = L"Report - " + std::wstring(600, L'y');
    HWND window = CreateWindowExW(0, L"TitleTestWindow", title.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                                  nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // 301 units with a '#' sentinel in the last one. GetCleanWindowTitle is given 300 and must end
    // its text within them.
    wchar_t buffer[301];
    buffer[300] = L'#';
    ASSERT_TRUE(VMK::GetCleanWindowTitle(window, buffer, 300));
    // The cleaned title is 600 'y's. With room for 300 units it keeps 299 plus a terminator, and
    // the sentinel stays untouched.
    EXPECT_EQ(std::wstring(buffer), std::wstring(299, L'y'));
    EXPECT_EQ(buffer[300], L'#');
    DestroyWindow(window);
}

} // namespace
