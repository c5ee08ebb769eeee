// Named shared memory between real processes of one machine, and the rules of sections and views.
#include "support/SecondProcess.h"
#include "support/MachineTest.h"

#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using test::SecondProcess;

constexpr DWORD kBlockSize = 9600;

std::string hex(const BYTE* bytes, size_t size)
{
    std::string text;
    char digits[3];
    for (size_t i = 0; i < size; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", bytes[i]);
        text += digits;
    }
    return text;
}

std::vector<BYTE> pattern(size_t size)
{
    std::vector<BYTE> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<BYTE>((i * 7 + i / 256) & 0xFF);
    return bytes;
}

std::wstring wide(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

class FileMappingTest : public test::MachineTest {};

TEST_F(FileMappingTest, SecondProcessReadsTheBytesAndWritesBack)
{
    const std::wstring name = L"Local\\MonovueMenuBlock";
    if (SecondProcess::role() == "reader") {
        SecondProcess::joinMachine();
        HANDLE mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name.c_str());
        ASSERT_NE(mapping, nullptr) << GetLastError();
        auto* view = static_cast<BYTE*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
        ASSERT_NE(view, nullptr) << GetLastError();
        SecondProcess::report(hex(view, kBlockSize));
        view[kBlockSize - 1] = 0xA5; // the answer the first process looks for
        EXPECT_TRUE(FlushViewOfFile(view, 0));
        return;
    }

    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBlockSize, name.c_str());
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    auto* view = static_cast<BYTE*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, kBlockSize));
    ASSERT_NE(view, nullptr);
    std::vector<BYTE> written = pattern(kBlockSize);
    written[kBlockSize - 1] = 0;
    std::copy(written.begin(), written.end(), view);

    const SecondProcess::Outcome reader = SecondProcess::run("reader");
    EXPECT_EQ(reader.exitCode, 0);
    EXPECT_EQ(reader.report, hex(written.data(), written.size()) + "\n");
    EXPECT_EQ(view[kBlockSize - 1], 0xA5);
    EXPECT_TRUE(UnmapViewOfFile(view));
    EXPECT_TRUE(CloseHandle(mapping));
}

TEST_F(FileMappingTest, ExistingSectionKeepsItsSizeInEveryProcess)
{
    const std::wstring name = L"MonovueSizedBlock";
    if (SecondProcess::role() == "opener") {
        SecondProcess::joinMachine();
        HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0x40000, name.c_str());
        ASSERT_NE(mapping, nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
        // The whole section is its first size; asking for the larger size reaches past its end.
        EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0x20000), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        auto* whole = static_cast<const char*>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
        ASSERT_NE(whole, nullptr);
        SecondProcess::report(std::string(whole + 4096 - 5, 5));
        return;
    }

    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str());
    ASSERT_NE(mapping, nullptr);
    auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    std::copy_n("last", 5, view + 4096 - 5);

    const SecondProcess::Outcome opener = SecondProcess::run("opener");
    EXPECT_EQ(opener.exitCode, 0);
    EXPECT_EQ(opener.report, std::string("last\0", 5) + "\n");
}

TEST_F(FileMappingTest, SectionGoesWithItsLastHolder)
{
    const std::wstring name = L"MonovueShortLived";
    if (SecondProcess::role() == "creator") {
        SecondProcess::joinMachine();
        // Ends without closing anything, as a process that simply exits.
        ASSERT_NE(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str()), nullptr);
        return;
    }

    EXPECT_EQ(SecondProcess::run("creator").exitCode, 0);
    EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // Within one process: a view keeps the section (and its name) after the handle is closed.
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str());
    ASSERT_NE(mapping, nullptr);
    auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    view[0] = 'x';
    CloseHandle(mapping);
    HANDLE again = OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str());
    ASSERT_NE(again, nullptr);
    auto* second = static_cast<const char*>(MapViewOfFile(again, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second[0], 'x');
    UnmapViewOfFile(view);
    UnmapViewOfFile(second);
    CloseHandle(again);
    EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
}

TEST_F(FileMappingTest, AnotherMachineDoesNotSeeTheSection)
{
    const std::wstring name = L"MonovueMachineOwn";
    if (SecondProcess::role() == "stranger") {
        SecondProcess::joinMachine(true);
        EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
        return;
    }
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str());
    ASSERT_NE(mapping, nullptr);
    EXPECT_EQ(SecondProcess::run("stranger").exitCode, 0);
    CloseHandle(mapping);
}

TEST_F(FileMappingTest, RefusesWhatWindowsRefuses)
{
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"MonovueTaken");
    HANDLE mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0x20000, L"MonovueRules");
    ASSERT_NE(mapping, nullptr);
    HANDLE readOnly = OpenFileMappingW(FILE_MAP_READ, FALSE, L"MonovueRules");
    ASSERT_NE(readOnly, nullptr);
    HANDLE readOnlySection = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 4096, nullptr);
    ASSERT_NE(readOnlySection, nullptr);
    int local = 0;

    struct Case {
        const char* what;
        std::function<bool()> call;
        DWORD error;
    };
    const Case cases[] = {
        {"size 0", [] { return CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, L"MonovueZero") != nullptr; },
         ERROR_INVALID_PARAMETER},
        {"bad protection", [] { return CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, 0, 0, 16, nullptr) != nullptr; },
         ERROR_INVALID_PARAMETER},
        {"name of a mutex",
         [] { return CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, L"MonovueTaken") != nullptr; },
         ERROR_INVALID_HANDLE},
        {"open a missing name", [] { return OpenFileMappingW(FILE_MAP_READ, FALSE, L"MonovueNoSuch") != nullptr; },
         ERROR_FILE_NOT_FOUND},
        {"offset not on the granularity", [&] { return MapViewOfFile(mapping, FILE_MAP_READ, 0, 4096, 16) != nullptr; },
         ERROR_MAPPED_ALIGNMENT},
        {"view past the end", [&] { return MapViewOfFile(mapping, FILE_MAP_READ, 0, 0x10000, 0x10001) != nullptr; },
         ERROR_ACCESS_DENIED},
        {"write through a read handle", [&] { return MapViewOfFile(readOnly, FILE_MAP_WRITE, 0, 0, 0) != nullptr; },
         ERROR_ACCESS_DENIED},
        {"write to a read-only section",
         [&] { return MapViewOfFile(readOnlySection, FILE_MAP_WRITE, 0, 0, 0) != nullptr; }, ERROR_ACCESS_DENIED},
        {"map a mutex", [&] { return MapViewOfFile(mutex, FILE_MAP_READ, 0, 0, 0) != nullptr; }, ERROR_INVALID_HANDLE},
        {"unmap what is no view", [&] { return UnmapViewOfFile(&local) != FALSE; }, ERROR_INVALID_ADDRESS},
        {"flush what is no view", [&] { return FlushViewOfFile(&local, 4) != FALSE; }, ERROR_INVALID_ADDRESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLastError(0);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(GetLastError(), c.error);
    }

    // A view of the second granule alone and a view of the whole section share their bytes.
    auto* tail = static_cast<BYTE*>(MapViewOfFile(mapping, FILE_MAP_WRITE, 0, 0x10000, 0));
    auto* whole = static_cast<BYTE*>(MapViewOfFile(readOnly, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(tail, nullptr);
    ASSERT_NE(whole, nullptr);
    tail[5] = 42;
    EXPECT_EQ(whole[0x10005], 42);
    EXPECT_TRUE(UnmapViewOfFile(tail + 100)); // any address within the view unmaps it
    EXPECT_FALSE(UnmapViewOfFile(tail));
}

} // namespace
