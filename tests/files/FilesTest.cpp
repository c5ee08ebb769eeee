// Files and folders of the machine's disk through the Win32 file API.
#include "support/MachineTest.h"

#include <windows.h>

#include <sim/Disk.h>

#include <algorithm>
#include <filesystem>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

namespace {

// Every test starts with kFolder created on the machine's disk; the helpers wrap CreateFileW so
// that cases differ only in access, share and disposition.
class FilesTest : public test::MachineTest {
protected:
    // CreateDirectoryW fails when the folder already exists, so this assertion also requires each
    // test to begin without it.
    void SetUp() override { ASSERT_TRUE(CreateDirectoryW(kFolder, nullptr)); }

    static HANDLE open(const wchar_t* path, DWORD access, DWORD share, DWORD disposition)
    {
        return CreateFileW(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    }

    // Replaces the file whole (CREATE_ALWAYS, no sharing) and reports success only when every byte
    // was written.
    static bool writeText(const wchar_t* path, const std::string& text)
    {
        const HANDLE file = open(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        DWORD written = 0;
        const BOOL ok = WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
        CloseHandle(file);
        return ok && written == text.size();
    }

    // Returns the file's text, or a marker for a failed open or read, so a failure shows up as a
    // visible mismatch rather than an empty string; the size comes from the low 32 bits of
    // GetFileSize, and the text is trimmed to the bytes actually read.
    static std::string readText(const wchar_t* path)
    {
        const HANDLE file = open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
        if (file == INVALID_HANDLE_VALUE)
            return "<cannot open>";
        std::string text(GetFileSize(file, nullptr), '\0');
        DWORD read = 0;
        const BOOL ok = ReadFile(file, text.data(), DWORD(text.size()), &read, nullptr);
        CloseHandle(file);
        return ok ? text.substr(0, read) : "<cannot read>";
    }

    static constexpr const wchar_t* kFolder = L"C:\\ProgramData\\Vellmark";
};

TEST_F(FilesTest, SpellingsOfOnePathReachOneFile)
{
    ASSERT_TRUE(writeText(L"C:\\ProgramData\\Vellmark\\Settings.xml", "one file"));
    // The relative spellings below resolve against this current directory.
    ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\ProgramData"));
    const wchar_t* spellings[] = {
        L"c:\\programdata\\VELLMARK\\settings.XML",
        L"\\\\?\\C:\\ProgramData\\Vellmark\\Settings.xml",
        L"C:/ProgramData/Vellmark/./Cache/../Settings.xml",
        L"Vellmark\\Settings.xml",
        L"\\ProgramData\\vellmark\\settings.xml",
        L"C:Vellmark\\Settings.xml",
        L"C:\\ProgramData\\Vellmark\\Settings.xml. ",
    };
    for (const wchar_t* path : spellings) {
        SCOPED_TRACE(testing::Message() << path);
        EXPECT_EQ(readText(path), "one file");
    }
    // Writing through another spelling replaces the same file, and keeps its first name.
    ASSERT_TRUE(writeText(L"C:\\PROGRAMDATA\\vellmark\\SETTINGS.xml", "changed"));
    EXPECT_EQ(readText(L"C:\\ProgramData\\Vellmark\\Settings.xml"), "changed");
    WIN32_FIND_DATAW found;
    // The listing must hold exactly one .xml entry, under its first spelling, and no second file
    // made by the upper-case write.
    const HANDLE find = FindFirstFileW(L"C:\\ProgramData\\Vellmark\\*.xml", &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(found.cFileName, L"Settings.xml");
    EXPECT_FALSE(FindNextFileW(find, &found));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_NO_MORE_FILES});
    FindClose(find);
}

TEST_F(FilesTest, FullPathNames)
{
    ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\ProgramData\\Vellmark"));
    struct Case {
        const wchar_t* input;
        const wchar_t* full;
    };
    const Case cases[] = {
        {L"a.txt", L"C:\\ProgramData\\Vellmark\\a.txt"},
        {L"..\\x\\.\\y", L"C:\\ProgramData\\x\\y"},
        {L"C:\\..\\..\\outside", L"C:\\outside"},
        {L"\\Windows", L"C:\\Windows"},
        {L"D:rel", L"D:\\rel"},
        {L"c:/a/b/", L"C:\\a\\b\\"},
        {L"\\\\?\\C:\\x\\y", L"C:\\x\\y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.input);
        wchar_t buffer[MAX_PATH];
        wchar_t* name = nullptr;
        const DWORD length = GetFullPathNameW(c.input, MAX_PATH, buffer, &name);
        EXPECT_EQ(std::wstring(buffer), c.full);
        // On success the returned length counts characters without the terminator.
        EXPECT_EQ(length, wcslen(c.full));
    }
    wchar_t small[4];
    // A buffer that is too small gets the size needed including the terminator: 29 characters plus
    // 1 gives 30.
    EXPECT_EQ(GetFullPathNameW(L"a.txt", 4, small, nullptr), wcslen(L"C:\\ProgramData\\Vellmark\\a.txt") + 1);
    // A UNC path yields 0 here, with ERROR_BAD_NETPATH.
    EXPECT_EQ(GetFullPathNameW(L"\\\\server\\share\\x", MAX_PATH, small, nullptr), 0u);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_BAD_NETPATH});
}

// A name that does not fit the 8.3 form also answers to the short name NTFS gives it: six of its
// characters, "~" and a number in the order the names were made, up to four of them, and three of
// its extension. GetLongPathNameW turns short names back into long ones and keeps the rest.
TEST_F(FilesTest, NamesBeyondTheEightThreeFormAnswerToTheirShortNamesToo)
{
    const std::wstring folder = L"C:\\ProgramData\\Vellmark\\Short";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    for (const wchar_t* name : {L"\\Colour Sets (older)", L"\\Colour Settings"})
        ASSERT_TRUE(CreateDirectoryW((folder + name).c_str(), nullptr));
    // The five "Report" names share their first six characters, so they take ~1 to ~4 and the
    // fifth falls outside that form; Notes.txt already fits 8.3 and gets no short name.
    for (const wchar_t* name : {L"\\Colour Settings\\Long name.profile", L"\\.profile", L"\\a+b=c.config.txt",
                                L"\\Notes.txt", L"\\Report 1.txt", L"\\Report 2.txt", L"\\Report 3.txt",
                                L"\\Report 4.txt", L"\\Report 5.txt"})
        ASSERT_TRUE(writeText((folder + name).c_str(), "x"));
    // Failures come back as "<error N>" carrying the last error, so error cases sit in the same
    // table as paths.
    const auto longPath = [](const wchar_t* path) {
        wchar_t buffer[MAX_PATH] = {};
        const DWORD length = GetLongPathNameW(path, buffer, MAX_PATH);
        return length == 0 || length >= MAX_PATH ? std::wstring(L"<error ") + std::to_wstring(GetLastError()) + L">"
                                                 : std::wstring(buffer, length);
    };
    const struct {
        const wchar_t* given;
        std::wstring expected;
    } cases[] = {
        {L"C:\\PROGRA~3\\Vellmark\\Short\\COLOUR~2\\LONGNA~1.PRO",
         folder + L"\\Colour Settings\\Long name.profile"},
        {L"c:\\progra~3\\VELLMARK\\short\\colour~1", L"c:\\ProgramData\\VELLMARK\\short\\Colour Sets (older)"},
        {L"C:\\PROGRA~1", L"C:\\Program Files"},
        {L"C:\\PROGRA~2\\", L"C:\\Program Files (x86)\\"},
        {L"C:/PROGRA~3/Vellmark/Short/PROFIL~1", L"C:/ProgramData/Vellmark/Short/.profile"},
        {L"\\\\?\\C:\\PROGRA~3\\Vellmark\\Short\\A_B_CC~1.TXT", L"\\\\?\\" + folder + L"\\a+b=c.config.txt"},
        {L"C:\\PROGRA~3\\Vellmark\\Short\\REPORT~4.TXT", folder + L"\\Report 4.txt"},
        {L"C:\\PROGRA~3\\Vellmark\\Short\\Notes.txt", folder + L"\\Notes.txt"},
        // A fifth name of the same start takes another form; a name that fits has no short one.
        {L"C:\\PROGRA~3\\Vellmark\\Short\\REPORT~5.TXT", L"<error 2>"},
        {L"C:\\PROGRA~3\\Vellmark\\Short\\NOTES~1.TXT", L"<error 2>"},
        {L"C:\\PROGRA~3\\Vellmark\\Short\\COLOUR~3", L"<error 2>"},
        {L"C:\\PROGRA~9\\Vellmark", L"<error 3>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.given);
        EXPECT_EQ(longPath(c.given), c.expected);
    }
    // The current directory can be set through short names; relative names then resolve from
    // Colour Settings, so "..\COLOUR~1" finds the sibling folder while a bare "COLOUR~1" is looked
    // for inside Colour Settings.
    ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\PROGRA~3\\VELLMARK\\SHORT\\COLOUR~2"));
    EXPECT_EQ(longPath(L"..\\COLOUR~1"), L"..\\Colour Sets (older)");
    EXPECT_EQ(longPath(L"COLOUR~1"), L"<error 2>") << "no such name in this folder";
    wchar_t small[4] = {};
    // Resolved in the current folder; the buffer is too small, so the call returns the size
    // needed: 17 characters plus the terminator gives 18.
    EXPECT_EQ(GetLongPathNameW(L"LONGNA~1.PRO", small, 4), wcslen(L"Long name.profile") + 1);

    // Files are reached, and made, through short names.
    EXPECT_EQ(readText(L"C:\\PROGRA~3\\Vellmark\\Short\\COLOUR~2\\LONGNA~1.PRO"), "x");
    // A file can be created in a folder reached only by its short name, and the new file is then
    // seen under the long path.
    ASSERT_TRUE(writeText(L"C:\\PROGRA~3\\Vellmark\\Short\\COLOUR~1\\new.txt", "made"));
    EXPECT_EQ(readText((folder + L"\\Colour Sets (older)\\new.txt").c_str()), "made");
}

TEST_F(FilesTest, ShareModesBetweenHandles)
{
    const wchar_t* path = L"C:\\ProgramData\\Vellmark\\log.txt";
    ASSERT_TRUE(writeText(path, "x"));
    struct Case {
        DWORD firstAccess, firstShare, secondAccess, secondShare;
        bool secondOpens;
    };
    const DWORD rw = GENERIC_READ | GENERIC_WRITE;
    // The second open succeeds only when each handle's share flags cover the other handle's
    // access; in the DELETE case, the first handle does not share delete.
    const Case cases[] = {
        {GENERIC_WRITE, 0, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, false},
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_READ, FILE_SHARE_READ, true},
        {GENERIC_READ, FILE_SHARE_READ, GENERIC_WRITE, FILE_SHARE_READ, false},
        {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_WRITE, FILE_SHARE_WRITE, false}, // refuses the reader
        {GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        {rw, FILE_SHARE_READ | FILE_SHARE_WRITE, rw, FILE_SHARE_READ | FILE_SHARE_WRITE, true},
        {0, 0, GENERIC_READ, FILE_SHARE_READ, true}, // attribute-only handles conflict with nothing
        {GENERIC_READ, FILE_SHARE_READ, DELETE, FILE_SHARE_READ, false},
    };
    // Access and share are printed in hex, so a failing row can be identified.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.firstAccess << "/" << c.firstShare << " then " << c.secondAccess
                                        << "/" << c.secondShare);
        const HANDLE first = open(path, c.firstAccess, c.firstShare, OPEN_EXISTING);
        ASSERT_NE(first, INVALID_HANDLE_VALUE);
        const HANDLE second = open(path, c.secondAccess, c.secondShare, OPEN_EXISTING);
        if (c.secondOpens) {
            EXPECT_NE(second, INVALID_HANDLE_VALUE);
        } else {
            EXPECT_EQ(second, INVALID_HANDLE_VALUE);
            EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
        }
        // Closes only the handles that actually opened, including in rows where the open was
        // expected to fail.
        if (second != INVALID_HANDLE_VALUE)
            CloseHandle(second);
        CloseHandle(first);
    }
    // A file held open without delete sharing can be neither deleted nor replaced, nor
    // truncated through CREATE_ALWAYS.
    const HANDLE held = open(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    EXPECT_FALSE(DeleteFileW(path));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_SHARING_VIOLATION});
    EXPECT_EQ(open(path, GENERIC_WRITE, FILE_SHARE_READ, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    // The content is still "x": the refused CREATE_ALWAYS did not truncate the file.
    EXPECT_EQ(readText(path), "x");
    CloseHandle(held);
    // Once the last handle is closed, the delete succeeds.
    EXPECT_TRUE(DeleteFileW(path));
}

TEST_F(FilesTest, CreationDispositions)
{
    const wchar_t* path = L"C:\\ProgramData\\Vellmark\\data.bin";
    struct Case {
        bool exists;
        DWORD disposition;
        bool opens;
        DWORD lastError;
        LONGLONG sizeAfter; // -1: no file
    };
    // Each disposition is tried with and without an existing 4-byte file. CREATE_ALWAYS and
    // OPEN_ALWAYS succeed on an existing file but set ERROR_ALREADY_EXISTS; TRUNCATE_EXISTING
    // empties it; a refused open leaves the size at 4, or no file at all (-1).
    const Case cases[] = {
        {false, CREATE_NEW, true, ERROR_SUCCESS, 0},
        {true, CREATE_NEW, false, ERROR_FILE_EXISTS, 4},
        {false, CREATE_ALWAYS, true, ERROR_SUCCESS, 0},
        {true, CREATE_ALWAYS, true, ERROR_ALREADY_EXISTS, 0},
        {false, OPEN_EXISTING, false, ERROR_FILE_NOT_FOUND, -1},
        {true, OPEN_EXISTING, true, ERROR_SUCCESS, 4},
        {false, OPEN_ALWAYS, true, ERROR_SUCCESS, 0},
        {true, OPEN_ALWAYS, true, ERROR_ALREADY_EXISTS, 4},
        {false, TRUNCATE_EXISTING, false, ERROR_FILE_NOT_FOUND, -1},
        {true, TRUNCATE_EXISTING, true, ERROR_SUCCESS, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "disposition " << c.disposition << (c.exists ? " on a file" : " on nothing"));
        // Each case starts without the file; the result is ignored because there may be nothing to
        // delete.
        DeleteFileW(path);
        if (c.exists)
            ASSERT_TRUE(writeText(path, "four"));
        const HANDLE file = open(path, GENERIC_READ | GENERIC_WRITE, 0, c.disposition);
        // The last error is read even after a successful open, so the machine's CreateFileW must
        // set it on success too, to ERROR_SUCCESS or ERROR_ALREADY_EXISTS.
        EXPECT_EQ(GetLastError(), c.lastError);
        EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.opens);
        if (file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        WIN32_FILE_ATTRIBUTE_DATA data;
        if (c.sizeAfter < 0) {
            EXPECT_FALSE(GetFileAttributesExW(path, GetFileExInfoStandard, &data));
        } else {
            ASSERT_TRUE(GetFileAttributesExW(path, GetFileExInfoStandard, &data));
            // Only the low 32 bits are compared; the sizes here are 0 or 4.
            EXPECT_EQ(data.nFileSizeLow, DWORD(c.sizeAfter));
        }
    }
    // Creating a file in a missing folder fails with ERROR_PATH_NOT_FOUND, not with
    // file-not-found.
    EXPECT_EQ(open(L"C:\\ProgramData\\Missing\\x.bin", GENERIC_WRITE, 0, CREATE_ALWAYS), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_PATH_NOT_FOUND});
}

TEST_F(FilesTest, ReadWriteSeekAndSize)
{
    const HANDLE file = open(L"C:\\ProgramData\\Vellmark\\rw.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(file, "0123456789", 10, &done, nullptr));
    // Seeking 4 back from the end of the 10 bytes written lands at offset 6, which SetFilePointer
    // returns, and the read that follows yields "6789".
    EXPECT_EQ(SetFilePointer(file, -4, nullptr, FILE_END), 6u);
    char buffer[16] = {};
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(std::string(buffer, done), "6789");
    // At the end a read succeeds with nothing.
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &done, nullptr));
    EXPECT_EQ(done, 0u);
    // From offset 10, moving back 20 would reach -10, so the call fails with
    // INVALID_SET_FILE_POINTER and ERROR_NEGATIVE_SEEK.
    EXPECT_EQ(SetFilePointer(file, -20, nullptr, FILE_CURRENT), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_NEGATIVE_SEEK});
    LARGE_INTEGER to;
    to.QuadPart = INT64_MAX; // past the end of any file, from any base
    EXPECT_FALSE(SetFilePointerEx(file, to, nullptr, FILE_END));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_INVALID_PARAMETER});
    // Setting the end at offset 3 truncates the file to "012", so its size becomes 3.
    to.QuadPart = 3;
    ASSERT_TRUE(SetFilePointerEx(file, to, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(file));
    LARGE_INTEGER size;
    ASSERT_TRUE(GetFileSizeEx(file, &size));
    EXPECT_EQ(size.QuadPart, 3);
    EXPECT_TRUE(FlushFileBuffers(file));
    EXPECT_EQ(GetFileType(file), DWORD{FILE_TYPE_DISK});
    CloseHandle(file);

    const HANDLE reader = open(L"C:\\ProgramData\\Vellmark\\rw.bin", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
    // A handle opened only for reading refuses writes with ERROR_ACCESS_DENIED, and flushing it
    // fails as well, since FlushFileBuffers needs write access.
    EXPECT_FALSE(WriteFile(reader, "x", 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
    EXPECT_FALSE(FlushFileBuffers(reader));
    CloseHandle(reader);
}

TEST_F(FilesTest, FindFirstFileMatchesWildcards)
{
    for (const wchar_t* name : {L"a.txt", L"B.TXT", L"readme", L"data.xml", L"x.preset", L"dp_setting_1.xml"})
        ASSERT_TRUE(writeText((std::wstring(kFolder) + L"\\" + name).c_str(), "x"));
    ASSERT_TRUE(CreateDirectoryW(L"C:\\ProgramData\\Vellmark\\sub", nullptr));

    struct Case {
        const wchar_t* pattern;
        std::vector<std::wstring> names; // in listing order
    };
    // Entries are listed with "." and ".." first, then case-insensitively ("B.TXT" comes after
    // "a.txt"). "*" and "*.*" match every name, dotless ones included; "*." matches only names
    // without an extension, the folder sub among them; "readme.*" matches the bare "readme".
    const Case cases[] = {
        {L"*.txt", {L"a.txt", L"B.TXT"}},
        {L"*", {L".", L"..", L"a.txt", L"B.TXT", L"data.xml", L"dp_setting_1.xml", L"readme", L"sub", L"x.preset"}},
        {L"*.*", {L".", L"..", L"a.txt", L"B.TXT", L"data.xml", L"dp_setting_1.xml", L"readme", L"sub", L"x.preset"}},
        {L"?.txt", {L"a.txt", L"B.TXT"}},
        {L"dp_setting_*.xml", {L"dp_setting_1.xml"}},
        {L"*.", {L"readme", L"sub"}},
        {L"readme.*", {L"readme"}},
        {L"DATA.XML", {L"data.xml"}},
        {L"*.pre?et", {L"x.preset"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pattern);
        WIN32_FIND_DATAW data;
        const HANDLE find = FindFirstFileW((std::wstring(kFolder) + L"\\" + c.pattern).c_str(), &data);
        ASSERT_NE(find, INVALID_HANDLE_VALUE);
        std::vector<std::wstring> names;
        do {
            names.emplace_back(data.cFileName);
            // Only sub, "." and ".." may carry the directory attribute; the check runs for every
            // name returned.
            EXPECT_EQ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0,
                      names.back() == L"sub" || names.back() == L"." || names.back() == L"..");
        } while (FindNextFileW(find, &data));
        // The loop ends when FindNextFileW fails, and that failure must be ERROR_NO_MORE_FILES,
        // not some other error.
        EXPECT_EQ(GetLastError(), DWORD{ERROR_NO_MORE_FILES});
        EXPECT_TRUE(FindClose(find));
        EXPECT_EQ(names, c.names);
    }
    WIN32_FIND_DATAW data;
    // No match in an existing folder gives ERROR_FILE_NOT_FOUND; a missing folder gives
    // ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(FindFirstFileW(L"C:\\ProgramData\\Vellmark\\*.nothing", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});
    EXPECT_EQ(FindFirstFileW(L"C:\\ProgramData\\Missing\\*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_PATH_NOT_FOUND});
}

TEST_F(FilesTest, MovingCopyingAndDeleting)
{
    const wchar_t* a = L"C:\\ProgramData\\Vellmark\\a.xml";
    const wchar_t* b = L"C:\\ProgramData\\Vellmark\\b.xml";
    ASSERT_TRUE(writeText(a, "new"));
    ASSERT_TRUE(writeText(b, "old"));
    // Without MOVEFILE_REPLACE_EXISTING, a move onto an existing file fails; with it, a spelling
    // of b in another case replaces b, and a is gone.
    EXPECT_FALSE(MoveFileExW(a, b, 0));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ALREADY_EXISTS});
    ASSERT_TRUE(MoveFileExW(a, L"c:\\programdata\\vellmark\\B.XML", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(readText(b), "new");
    EXPECT_EQ(GetFileAttributesW(a), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});

    // Copying a file onto itself with fail-if-exists set gives ERROR_FILE_EXISTS; with FALSE, an
    // existing target is overwritten, as the "newer" content shows.
    EXPECT_FALSE(CopyFileW(b, b, TRUE));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_EXISTS});
    ASSERT_TRUE(CopyFileW(b, a, TRUE));
    EXPECT_EQ(readText(a), "new");
    ASSERT_TRUE(writeText(b, "newer"));
    ASSERT_TRUE(CopyFileW(b, a, FALSE));
    EXPECT_EQ(readText(a), "newer");

    // Renaming to another spelling of the same name changes the spelling.
    ASSERT_TRUE(MoveFileExW(a, L"C:\\ProgramData\\Vellmark\\A.xml", 0));
    WIN32_FIND_DATAW data;
    // A lower-case search finds the entry under "A.xml", which shows that the rename changed the
    // stored case.
    const HANDLE find = FindFirstFileW(L"C:\\ProgramData\\Vellmark\\a.xml", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_STREQ(data.cFileName, L"A.xml");
    FindClose(find);

    // A read-only file refuses deletion and opening for write until the attribute is cleared.
    ASSERT_TRUE(SetFileAttributesW(a, FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesW(a) & FILE_ATTRIBUTE_READONLY, DWORD{FILE_ATTRIBUTE_READONLY});
    EXPECT_FALSE(DeleteFileW(a));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
    EXPECT_EQ(open(a, GENERIC_WRITE, 0, OPEN_EXISTING), INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileAttributesW(a, FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(DeleteFileW(a));

    // A folder still holding b.xml cannot be removed, and removing a file as if it were a folder
    // gives ERROR_DIRECTORY; once b.xml is deleted, the folder can be removed.
    EXPECT_FALSE(RemoveDirectoryW(kFolder));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_DIR_NOT_EMPTY});
    EXPECT_FALSE(RemoveDirectoryW(b));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_DIRECTORY});
    EXPECT_FALSE(CreateDirectoryW(kFolder, nullptr));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ALREADY_EXISTS});
    // CreateDirectoryW makes only the last level, so a missing parent gives ERROR_PATH_NOT_FOUND.
    EXPECT_FALSE(CreateDirectoryW(L"C:\\ProgramData\\No\\Such", nullptr));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_PATH_NOT_FOUND});
    ASSERT_TRUE(DeleteFileW(b));
    EXPECT_TRUE(RemoveDirectoryW(kFolder));
}

TEST_F(FilesTest, DeleteOnCloseGoesWithTheLastHandle)
{
    const wchar_t* path = L"C:\\ProgramData\\Vellmark\\scratch.tmp";
    // This handle shares delete, which the second open needs; that open must share delete too,
    // because this handle holds delete-on-close.
    const HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const HANDLE reader = open(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // Closing the delete-on-close handle while the reader is still open keeps the file; it goes
    // only when the reader, the last handle, closes.
    CloseHandle(file);
    EXPECT_NE(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES);
    CloseHandle(reader);
    EXPECT_EQ(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES);
}

TEST_F(FilesTest, FilesSurviveARestartAndStayInsideTheMachine)
{
    // The three ".." climb out of the test folder, out of ProgramData, and stop at the root, so
    // the file lands at C:\kept.txt.
    ASSERT_TRUE(writeText(L"C:\\ProgramData\\Vellmark\\..\\..\\..\\kept.txt", "kept"));
    const auto host = machine().component<sim::Disk>().hostPath(L"C:\\kept.txt");
    ASSERT_TRUE(host);
    // The host file must lie under the machine's root folder, so ".." segments never reach host
    // files outside it.
    EXPECT_EQ(host->string().rfind(machine().root().string(), 0), 0u) << host->string();

    // After the restart, the file reads back through an upper-case spelling, and the folder made
    // in SetUp still exists.
    sim::Machine::restart();

    EXPECT_EQ(readText(L"C:\\KEPT.TXT"), "kept");
    EXPECT_NE(GetFileAttributesW(kFolder) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST_F(FilesTest, TempFileNamesAreClaimed)
{
    wchar_t folder[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, folder);
    ASSERT_GT(length, 0u);
    // The temp path ends in a backslash and names a folder that exists; with unique number 0, each
    // call must produce a different name and create the file it names.
    EXPECT_EQ(folder[length - 1], L'\\');
    EXPECT_NE(GetFileAttributesW(folder), INVALID_FILE_ATTRIBUTES);
    wchar_t first[MAX_PATH], second[MAX_PATH];
    ASSERT_NE(GetTempFileNameW(folder, L"mvx", 0, first), 0u);
    ASSERT_NE(GetTempFileNameW(folder, L"mvx", 0, second), 0u);
    EXPECT_STRNE(first, second);
    EXPECT_NE(GetFileAttributesW(first), INVALID_FILE_ATTRIBUTES);
}

// Names Windows takes that the host disk cannot hold (more than 255 bytes of UTF-8 in one name)
// answer as names of files that do not exist, and cannot be made; a name over Windows' own
// limit of 255 UTF-16 units is invalid. No call throws.
TEST_F(FilesTest, NamesLongerThanTheHostAllowsAnswerAsWindowsDoes)
{
    const std::wstring longName(130, L'\u00E9'); // 130 characters, 260 bytes of UTF-8
    const std::wstring program = L"C:\\Program Files\\" + longName + L".exe";
    const std::wstring below = L"C:\\ProgramData\\" + longName + L"\\settings.xml";
    // 256 units before ".txt" already exceed the 255-unit limit for one name.
    const std::wstring overLimit = L"C:\\ProgramData\\" + std::wstring(256, L'a') + L".txt";

    struct Case {
        const wchar_t* what;
        const std::wstring& path;
        DWORD lookupError;
        DWORD createError;
    };
    // lookupError applies to querying and opening an existing file, createError to CREATE_NEW. A
    // long file name is simply absent but cannot be made; under a long folder name the path is
    // missing either way; a name over 255 units is invalid for both.
    const Case cases[] = {
        {L"a long file name", program, ERROR_FILE_NOT_FOUND, ERROR_FILENAME_EXCED_RANGE},
        {L"a file below a long folder name", below, ERROR_PATH_NOT_FOUND, ERROR_PATH_NOT_FOUND},
        {L"a name over Windows' limit", overLimit, ERROR_INVALID_NAME, ERROR_INVALID_NAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::string(c.what, c.what + std::wcslen(c.what)));
        // handle is preset and the last error cleared, so the check below proves that
        // GetFileVersionInfoSizeW set an error itself.
        DWORD handle = 7;
        SetLastError(0);
        EXPECT_EQ(GetFileVersionInfoSizeW(c.path.c_str(), &handle), 0u);
        EXPECT_NE(GetLastError(), 0u);
        EXPECT_EQ(GetFileAttributesW(c.path.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetLastError(), c.lookupError);
        EXPECT_EQ(open(c.path.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.lookupError);
        EXPECT_EQ(open(c.path.c_str(), GENERIC_WRITE, 0, CREATE_NEW), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.createError);

        // The disk's own calls must also report absence, rather than throwing, for names the host
        // cannot store.
        sim::Disk& disk = machine().component<sim::Disk>();
        EXPECT_FALSE(disk.readFile(c.path));
        EXPECT_FALSE(disk.exists(c.path));
        EXPECT_FALSE(disk.writeFile(c.path, {1, 2, 3}));
    }
    // Making the 130-character folder itself fails the same way as creating the long file name.
    EXPECT_FALSE(CreateDirectoryW((L"C:\\ProgramData\\" + longName).c_str(), nullptr));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_FILENAME_EXCED_RANGE});

    // A name the host can hold only without a long suffix is still replaced whole.
    const std::wstring fits = L"C:\\ProgramData\\" + std::wstring(125, L'\u00E9') + L".xml"; // 254 bytes
    ASSERT_TRUE(machine().component<sim::Disk>().writeFile(fits, {1}));
    ASSERT_TRUE(machine().component<sim::Disk>().writeFile(fits, {2, 3}));
    // Only the second write's two bytes read back, so none of the first write's content remains.
    EXPECT_EQ(machine().component<sim::Disk>().readFile(fits), (std::vector<uint8_t>{2, 3}));
}

// A device where a file should be (a host's /dev/null or /dev/zero linked into the disk) is no
// file: neither opened, in any way, nor copied.
TEST_F(FilesTest, ADeviceInAFilesPlaceIsNoFile)
{
    const std::wstring path = std::wstring(kFolder) + L"\\settings.xml";
    // hostPath gives the host file behind the machine path; that is where the device link is
    // placed.
    const auto host = machine().component<sim::Disk>().hostPath(path);
    ASSERT_TRUE(host);
    // The copy below reads /dev/null, which ends.
    for (const char* device : {"/dev/zero", "/dev/null"}) {
        SCOPED_TRACE(device);
        // Removes whatever is there, nothing at first and then the previous link, before linking
        // the next device.
        std::filesystem::remove(*host);
        std::filesystem::create_symlink(device, *host);
        const struct {
            DWORD access;
            DWORD disposition;
        } opens[] = {{GENERIC_READ, OPEN_EXISTING}, {GENERIC_WRITE, OPEN_EXISTING}, {GENERIC_WRITE, OPEN_ALWAYS},
                     {GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS}, {GENERIC_WRITE, TRUNCATE_EXISTING}};
        // Every access and disposition pair, including those that would create or truncate, must
        // be refused with ERROR_ACCESS_DENIED.
        for (const auto& o : opens) {
            SetLastError(0);
            const HANDLE file = open(path.c_str(), o.access, FILE_SHARE_READ, o.disposition);
            EXPECT_EQ(file, INVALID_HANDLE_VALUE) << o.access << " " << o.disposition;
            EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED}) << o.access << " " << o.disposition;
            if (file != INVALID_HANDLE_VALUE)
                CloseHandle(file);
        }
    }
    // After the loop the link points at /dev/null; copying from it fails, and the link itself
    // stays in place.
    EXPECT_FALSE(CopyFileW(path.c_str(), (std::wstring(kFolder) + L"\\copy.xml").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_ACCESS_DENIED});
    EXPECT_TRUE(std::filesystem::is_symlink(*host)) << "the link was left as it was";
}

} // namespace
