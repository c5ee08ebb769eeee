// Shell items as a dropped or browsed file reaches application sync: program files, shortcuts
// to programs and packaged applications, and shortcuts Windows Installer advertised.
#include "support/AppSyncMachine.h"

#include "modules/Icon.h"

#include <ShellItems.h>

#include <objbase.h>
#include <shlobj.h>

#include <string>

namespace {

constexpr wchar_t kProgramShortcut[] = L"C:\\Users\\User\\Desktop\\Painter.lnk";
constexpr wchar_t kCalculatorShortcut[] = L"C:\\Users\\User\\Desktop\\Calculator.lnk";

class ShellItemsTest : public test::AppSyncMachineTest {
protected:
    ShellItemsTest()
    {
        // COM is initialized on the test's thread before the two shortcuts are saved, because
        // saveShortcut creates the shell link object through COM.
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        // The Painter shortcut points at a program image on disk. The Calculator shortcut points
        // at a packaged application's id in the shell's AppsFolder namespace.
        saveShortcut(kProgramShortcut, test::kPainterImage);
        saveShortcut(kCalculatorShortcut, L"shell:AppsFolder\\Contoso.Calculator_8wekyb3d8bbwe!App");
    }
    // Balances the CoInitializeEx of the constructor, once per test.
    ~ShellItemsTest() override { CoUninitialize(); }

    // Builds a shell link, gives it a target and a description, and persists it through its
    // IPersistFile side. ASSERT_EQ inside this void helper ends only the helper, not the calling
    // test.
    static void saveShortcut(const wchar_t* path, const wchar_t* target)
    {
        IShellLinkW* link = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)),
                  S_OK);
        EXPECT_EQ(link->SetPath(target), S_OK);
        // The description is read back by ShortcutsReadBackWhatWasSaved to show the saved link is
        // what was loaded.
        EXPECT_EQ(link->SetDescription(L"made by the test"), S_OK);
        IPersistFile* file = nullptr;
        ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
        // Passing TRUE makes the saved path the link's current file.
        EXPECT_EQ(file->Save(path, TRUE), S_OK);
        file->Release();
        link->Release();
    }

    // The three outputs of VMK::GetShellItemPath, kept together so one table row can check them.
    struct Resolved {
        bool result = false;
        std::wstring fileName;
        std::wstring target;
    };

    // What the item named by `name` stands for.
    static Resolved resolve(const std::wstring& name, std::wstring target = L"unchanged")
    {
        IShellFolder* desktop = nullptr;
        EXPECT_EQ(SHGetDesktopFolder(&desktop), S_OK);
        PIDLIST_RELATIVE item = nullptr;
        // ParseDisplayName takes a writable string, so the name is copied rather than passed as
        // const.
        std::wstring text = name;
        // Parsing against the desktop folder accepts both full file paths and "shell:" paths,
        // yielding an ID list relative to the desktop.
        EXPECT_EQ(desktop->ParseDisplayName(nullptr, nullptr, text.data(), nullptr, &item, nullptr), S_OK) << "parse";
        desktop->Release();
        Resolved resolved;
        // The target starts as the caller's value, so a case that resolves to nothing still shows
        // "unchanged" when compared.
        resolved.target = std::move(target);
        resolved.result = VMK::GetShellItemPath(item, resolved.fileName, resolved.target);
        // The ID list from ParseDisplayName is freed only after GetShellItemPath has read it.
        ILFree(item);
        return resolved;
    }
};

TEST_F(ShellItemsTest, ItemsResolveToWhatTheyStandFor)
{
    const struct {
        const wchar_t* item;
        bool result;
        const wchar_t* fileName;
        const wchar_t* target;
    } cases[] = {
        {test::kPainterImage, true, L"painter.exe", L"c:\\program files\\tintwell\\painter\\painter.exe"},
        {kProgramShortcut, true, L"painter.exe", L"c:\\program files\\tintwell\\painter\\painter.exe"},
        // A packaged application keeps its id as it is.
        {kCalculatorShortcut, true, L"contoso.calculator_8wekyb3d8bbwe!app", L"Contoso.Calculator_8wekyb3d8bbwe!App"},
        {L"shell:AppsFolder\\Contoso.Photos_8wekyb3d8bbwe!App", true, L"", L"Contoso.Photos_8wekyb3d8bbwe!App"},
        {test::kAdvertisedShortcut, true, L"suite.exe", L"c:\\program files\\fabrikam\\suite\\suite.exe"},
        // Its component is not installed: no target.
        {test::kBrokenAdvertisedShortcut, false, L"unchanged", L"unchanged"},
    };
    for (const auto& c : cases) {
        const Resolved resolved = resolve(c.item);
        EXPECT_EQ(resolved.result, c.result) << c.item;
        EXPECT_EQ(resolved.target, c.target) << c.item;
        // An empty expected file name skips the file-name check, as for the AppsFolder item given
        // directly; its target is still compared.
        if (*c.fileName)
            EXPECT_EQ(resolved.fileName, c.fileName) << c.item;
    }
}

TEST_F(ShellItemsTest, ShortcutsReadBackWhatWasSaved)
{
    IShellLinkW* link = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                               reinterpret_cast<void**>(&link)),
              S_OK);
    IPersistFile* file = nullptr;
    ASSERT_EQ(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)), S_OK);
    ASSERT_EQ(file->Load(kCalculatorShortcut, STGM_READ), S_OK);
    WCHAR text[MAX_PATH] = L"stale";
    // A link whose target is an AppsFolder id has no file-system path: GetPath returns S_FALSE and
    // empties the buffer. The buffer was preset to "stale" so that an untouched buffer would show.
    EXPECT_EQ(link->GetPath(text, MAX_PATH, nullptr, 0), S_FALSE);
    EXPECT_STREQ(text, L"");
    EXPECT_EQ(link->GetDescription(text, MAX_PATH), S_OK);
    EXPECT_STREQ(text, L"made by the test");
    // The same link object is loaded again; Load replaces what it held, so the path read next is
    // Painter's.
    ASSERT_EQ(file->Load(kProgramShortcut, STGM_READ), S_OK);
    EXPECT_EQ(link->GetPath(text, MAX_PATH, nullptr, 0), S_OK);
    EXPECT_STREQ(text, test::kPainterImage);
    // A file that is no shortcut is refused.
    EXPECT_NE(file->Load(test::kPainterImage, STGM_READ), S_OK);
    file->Release();
    link->Release();
}

TEST_F(ShellItemsTest, FileIconsAreTheProgramsFirstIconElseTheApplicationIcon)
{
    // true asks for the large icon, false for the small one. Both sizes must come from the
    // program's first icon, so the first pixel matches.
    const auto large = win32::modules::iconImage(VMK::GetFileIcon(test::kPainterImage, true));
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->width, 32);
    EXPECT_EQ(large->pixels.front(), 0xFFC02020u);
    const auto small = win32::modules::iconImage(VMK::GetFileIcon(test::kPainterImage, false));
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->width, 16);
    EXPECT_EQ(small->pixels.front(), 0xFFC02020u);

    // For explorer.exe the icon's source is reported as "system#32512" rather than the file, which
    // the test's name calls the application icon.
    const auto plain = win32::modules::iconImage(VMK::GetFileIcon(L"C:\\Windows\\explorer.exe", true));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->source, L"system#32512");
}

class NoInstallerTest : public test::MachineTest {
protected:
    // A machine whose description lists no components, so no Windows Installer library is present.
    NoInstallerTest() : MachineTest(1.0, R"(<machine name="plain"/>)") {}
};

TEST_F(NoInstallerTest, AMachineWithoutWindowsInstallerHasNoMsiLibrary)
{
    EXPECT_EQ(LoadLibraryW(L"Msi.dll"), nullptr);
    // GetLastError is read straight after the failing LoadLibraryW, before another call could
    // overwrite it.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

} // namespace
