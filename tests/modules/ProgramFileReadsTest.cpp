// A file's icon and version are read where they lie: the rest of a program file (its code, of
// gigabytes) is never read, and the places a damaged table states are checked against the
// file before anything is read or made for them.
#include "support/MachineFiles.h"
#include "support/MachineTest.h"
#include "support/ProcessCost.h"
#include "support/ProgramFiles.h"

#include <windows.h>

#include "modules/Icon.h"

#include <msi.h>
#include <objbase.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <sim/Disk.h>
#include <sim/ResourceFile.h>

#include <string>
#include <vector>

namespace {

constexpr wchar_t kFolder[] = L"C:\\Program Files\\Tools";
constexpr uint32_t kIconColor = 0xFF2080C0;
constexpr uint64_t kMegabyte = uint64_t{1} << 20;
// Far below any of the programs' code, well above what their resources and the machine's own
// threads read meanwhile.
constexpr uint64_t kMostRead = 2 * kMegabyte;
// Reading one of the large files whole would take a gigabyte or more.
constexpr uint64_t kMostHeld = 16 * kMegabyte;

// The description of the file's version resource; an empty text with the error when there is none.
std::wstring description(const std::wstring& path, DWORD& error)
{
    error = ERROR_SUCCESS;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    std::vector<BYTE> block(size);
    if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, block.data())) {
        error = GetLastError();
        return {};
    }
    wchar_t* text = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\StringFileInfo\\040904b0\\FileDescription", reinterpret_cast<LPVOID*>(&text),
                        &length)) {
        error = GetLastError();
        return {};
    }
    return text;
}

// The shell's icon of the file at that size; null when SHGetFileInfoW fails.
HICON shellIcon(const std::wstring& path, bool small)
{
    SHFILEINFOW info{};
    const UINT flags = SHGFI_ICON | (small ? SHGFI_SMALLICON : 0u);
    return SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, flags) ? info.hIcon : nullptr;
}

uint32_t centreOf(HICON icon)
{
    const auto image = win32::modules::iconImage(icon);
    if (!image || image->pixels.empty())
        return 0;
    return image->pixels[static_cast<size_t>(image->height / 2 * image->width + image->width / 2)];
}

HICON applicationIcon(int size)
{
    return static_cast<HICON>(LoadImageW(nullptr, IDI_APPLICATION, IMAGE_ICON, size, size, LR_SHARED));
}

class ProgramFileReadsTest : public test::MachineTest {
protected:
    ProgramFileReadsTest() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~ProgramFileReadsTest() override { CoUninitialize(); }
};

// A program of 2 GB shows its icon and description as a small one does, and costs what it costs
// to read them: the version functions, the shell's icons, the file loaded as a data file, and the
// shortcut readers that a dropped program passes through on its way to being listed.
TEST_F(ProgramFileReadsTest, AProgramOfGigabytesIsReadNoFurtherThanItsResources)
{
    const struct {
        const wchar_t* name;
        uint64_t codeBytes;
    } programs[] = {{L"small.exe", 64 * 1024}, {L"large.exe", uint64_t{2} << 30}};
    for (const auto& program : programs) {
        SCOPED_TRACE(testing::Message() << program.codeBytes << " bytes of code");
        const std::wstring path = std::wstring(kFolder) + L"\\" + program.name;
        ASSERT_TRUE(test::writeProgramFile(path, test::programResources(48, kIconColor, L"Tool"), program.codeBytes));
        ASSERT_GT(test::fileSize(path), program.codeBytes);
        const uint64_t readBefore = test::bytesRead();
        const uint64_t heldBefore = test::peakMemoryHeld();

        DWORD error = 0;
        EXPECT_EQ(description(path, error), L"Tool");
        for (const bool small : {false, true}) {
            const HICON icon = shellIcon(path, small);
            ASSERT_NE(icon, nullptr);
            EXPECT_EQ(win32::modules::iconImage(icon)->width, small ? 16 : 32);
            EXPECT_EQ(centreOf(icon), kIconColor);
            EXPECT_TRUE(DestroyIcon(icon));
        }
        const HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(centreOf(LoadIconW(module, MAKEINTRESOURCEW(1))), kIconColor);
        EXPECT_TRUE(FreeLibrary(module));

        IPersistFile* link = nullptr;
        ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile,
                                   reinterpret_cast<void**>(&link)),
                  S_OK);
        EXPECT_EQ(link->Load(path.c_str(), STGM_READ), E_FAIL) << "a program is no shortcut";
        link->Release();
        wchar_t product[39] = {}, feature[MAX_FEATURE_CHARS + 1] = {}, component[39] = {};
        EXPECT_EQ(MsiGetShortcutTargetW(path.c_str(), product, feature, component), UINT{ERROR_FUNCTION_FAILED});

        EXPECT_LT(test::bytesRead() - readBefore, kMostRead);
        EXPECT_LT(test::peakMemoryHeld() - heldBefore, kMostHeld);
    }
}

// One entry of a table as a damaged or hostile file can state it.
struct Entry {
    uint32_t type;
    uint32_t size;             // as the table states it
    std::vector<uint8_t> data; // written at the entry's place; the rest of its size is a hole
};

constexpr uint32_t kIconType = 3;
constexpr uint32_t kVersionType = 16;
constexpr uint32_t kCodeType = 10;

// The header and table of the machine's resource format stating `count` entries, then each
// entry's data at its place. The file ends with the last data written.
bool writeTable(const std::wstring& path, uint32_t count, const std::vector<Entry>& entries)
{
    std::vector<uint8_t> head = sim::ResourceFile().bytes(); // the magic and a count of 0
    head.resize(8);
    auto put32 = [&head](uint32_t value) {
        for (int i = 0; i < 4; ++i)
            head.push_back(static_cast<uint8_t>(value >> (8 * i)));
    };
    put32(count);
    for (const Entry& entry : entries) {
        put32(entry.type);
        put32(1); // id
        put32(entry.size);
    }
    if (!test::writeFileAt(path, 0, head))
        return false;
    uint64_t at = head.size();
    for (const Entry& entry : entries) {
        if (!entry.data.empty() && !test::writeFileAt(path, at, entry.data))
            return false;
        at += entry.size;
    }
    return true;
}

// What a table states is checked against the file before anything is read or made for it; a
// damaged entry leaves the others readable, as on Windows, where each resource is found on its own.
TEST_F(ProgramFileReadsTest, WhatADamagedTableStatesIsCheckedAgainstTheFile)
{
    const std::vector<uint8_t> block = test::programResources(16, kIconColor, L"Tool").version()->encode(2);
    const auto blockSize = static_cast<uint32_t>(block.size());
    constexpr uint32_t kGigabyte = uint32_t{1} << 30;
    // An icon header of 65,535 x 65,535 pixels (16 GB) in an entry of 72 bytes.
    std::vector<uint8_t> hugeIcon{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    hugeIcon.resize(72);
    // An icon header of 16,384 x 16,384 pixels in an entry of that size, in a file that ends after it.
    const std::vector<uint8_t> largeIconHeader{0x00, 0x40, 0x00, 0x40, 0, 0, 0, 0};
    constexpr uint32_t kLargeIconSize = 8 + 16384u * 16384u * 4u;

    const struct {
        const char* what;
        uint32_t count;
        std::vector<Entry> entries;
        DWORD versionError; // 0: the description is read
        bool loads;         // as a data file
    } cases[] = {
        {"more entries than the file could hold", 0x7FFFFFFF, {{kVersionType, blockSize, block}}, ERROR_BAD_EXE_FORMAT,
         false},
        {"an entry running past the file's end", 1, {{kVersionType, kGigabyte, block}}, ERROR_BAD_EXE_FORMAT, false},
        {"entries that together run past the file's end", 2, {{kCodeType, kGigabyte, {}}, {kVersionType, kGigabyte, block}},
         ERROR_BAD_EXE_FORMAT, false},
        {"an icon running past the file's end", 2,
         {{kVersionType, blockSize, block}, {kIconType, kLargeIconSize, largeIconHeader}}, ERROR_BAD_EXE_FORMAT, false},
        {"an icon stating more pixels than its entry holds", 2,
         {{kIconType, 72, hugeIcon}, {kVersionType, blockSize, block}}, 0, false},
        {"a version entry of a gigabyte with its block first", 2,
         {{kVersionType, kGigabyte, block}, {kCodeType, 1, {0}}}, 0, true},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = std::wstring(kFolder) + L"\\damaged" + std::to_wstring(index++) + L".exe";
        ASSERT_TRUE(writeTable(path, c.count, c.entries));
        const uint64_t readBefore = test::bytesRead();
        const uint64_t heldBefore = test::peakMemoryHeld();

        DWORD error = 0;
        EXPECT_EQ(description(path, error), c.versionError ? L"" : L"Tool");
        EXPECT_EQ(error, c.versionError);
        const HICON icon = shellIcon(path, false);
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon, applicationIcon(32)) << "no icon of the file's is read";
        const HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        EXPECT_EQ(module != nullptr, c.loads);
        if (module)
            FreeLibrary(module);
        else
            EXPECT_EQ(GetLastError(), DWORD{ERROR_BAD_EXE_FORMAT});
        EXPECT_LT(test::bytesRead() - readBefore, kMostRead);
        EXPECT_LT(test::peakMemoryHeld() - heldBefore, kMostHeld);
    }
}

} // namespace
