// The shell's special folders and the folders of Windows, from the machine's profile.
#include "support/MachineTest.h"

#include <windows.h>
#include <shlobj.h>

#include <string>

namespace {

// The fixture builds its machine from an XML profile giving a user, a 64-bit architecture and the
// program's path; every expected folder below follows from those three attributes.
class KnownFoldersTest : public test::MachineTest {
protected:
    KnownFoldersTest()
        : MachineTest(1.0, R"(<machine name="folders">
  <system user="Anna" architecture="x64" program="C:\Program Files (x86)\Vellmark\TAVO Monovue\Monovue.exe"/>
</machine>)")
    {
    }
};

TEST_F(KnownFoldersTest, SpecialFoldersOfTheProfile)
{
    struct Case {
        int csidl;
        const wchar_t* path;
    };
    const Case cases[] = {
        {CSIDL_APPDATA, L"C:\\Users\\Anna\\AppData\\Roaming"},
        {CSIDL_LOCAL_APPDATA, L"C:\\Users\\Anna\\AppData\\Local"},
        {CSIDL_COMMON_APPDATA, L"C:\\ProgramData"},
        {CSIDL_DESKTOPDIRECTORY, L"C:\\Users\\Anna\\Desktop"},
        {CSIDL_PROGRAM_FILES, L"C:\\Program Files (x86)"}, // a 32-bit program on 64-bit Windows
        {CSIDL_WINDOWS, L"C:\\Windows"},
        {CSIDL_SYSTEM, L"C:\\Windows\\System32"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.csidl);
        wchar_t path[MAX_PATH];
        ASSERT_EQ(SHGetFolderPathW(nullptr, c.csidl, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
        EXPECT_EQ(std::wstring(path), c.path);
        EXPECT_NE(GetFileAttributesW(path) & FILE_ATTRIBUTE_DIRECTORY, 0u);
    }
    wchar_t path[MAX_PATH];
    // The return counts the characters copied without the terminating null: "C:\Windows" is 10.
    EXPECT_EQ(GetWindowsDirectoryW(path, MAX_PATH), 10u);
    EXPECT_STREQ(path, L"C:\\Windows");
    // "C:\Windows\System32" is 19 characters, so the null makes the 20 slots asked for.
    EXPECT_EQ(GetSystemDirectoryW(path, 5), 20u); // too small: the size needed
    EXPECT_EQ(SHGetFolderPathW(nullptr, 0x77, nullptr, 0, path), E_INVALIDARG);
}

TEST_F(KnownFoldersTest, FlagCreateMakesAMissingFolder)
{
    ASSERT_TRUE(RemoveDirectoryW(L"C:\\Users\\Anna\\Desktop"));
    wchar_t path[MAX_PATH];
    // Without CSIDL_FLAG_CREATE a removed folder is a failure, and the buffer is left holding an
    // empty string.
    EXPECT_TRUE(FAILED(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY, nullptr, 0, path)));
    EXPECT_STREQ(path, L"");
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, CSIDL_DESKTOPDIRECTORY, FALSE));

    // OR-ing CSIDL_FLAG_CREATE into the folder number makes the missing desktop directory before
    // the path is returned.
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_DESKTOPDIRECTORY | CSIDL_FLAG_CREATE, nullptr, 0, path), S_OK);
    EXPECT_STREQ(path, L"C:\\Users\\Anna\\Desktop");
    EXPECT_NE(GetFileAttributesW(path) & FILE_ATTRIBUTE_DIRECTORY, 0u);

    ASSERT_TRUE(RemoveDirectoryW(L"C:\\Users\\Anna\\Desktop"));
    PWSTR known = nullptr;
    // The known-folder call behaves the same way: a missing folder without KF_FLAG_CREATE gives
    // the HRESULT of ERROR_FILE_NOT_FOUND and leaves the pointer null.
    EXPECT_EQ(SHGetKnownFolderPath(FOLDERID_Desktop, 0, nullptr, &known), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(known, nullptr);
    ASSERT_EQ(SHGetKnownFolderPath(FOLDERID_Desktop, KF_FLAG_CREATE, nullptr, &known), S_OK);
    EXPECT_STREQ(known, L"C:\\Users\\Anna\\Desktop");
    // SHGetKnownFolderPath allocates the returned string, and the caller frees it with
    // CoTaskMemFree.
    CoTaskMemFree(known);
    ASSERT_EQ(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &known), S_OK);
    EXPECT_STREQ(known, L"C:\\Users\\Anna\\AppData\\Roaming");
    CoTaskMemFree(known);
}

TEST_F(KnownFoldersTest, TheProgramRunsInItsFolder)
{
    wchar_t path[MAX_PATH];
    // The wstring is built from the returned length, which counts the characters written without
    // the null.
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    EXPECT_EQ(std::wstring(path, length), L"C:\\Program Files (x86)\\Vellmark\\TAVO Monovue\\Monovue.exe");
    EXPECT_NE(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES);
    ASSERT_GT(GetCurrentDirectoryW(MAX_PATH, path), 0u);
    EXPECT_STREQ(path, L"C:\\Program Files (x86)\\Vellmark\\TAVO Monovue");
    // A short buffer gets the truncated, terminated path and ERROR_INSUFFICIENT_BUFFER.
    EXPECT_EQ(GetModuleFileNameW(nullptr, path, 8), 8u);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INSUFFICIENT_BUFFER});
    // Eight slots hold seven characters and the null, so "C:\Prog" remains while the call still
    // returns 8.
    EXPECT_STREQ(path, L"C:\\Prog");
}

} // namespace
