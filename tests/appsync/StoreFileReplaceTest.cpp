// Replacing one of application sync's files while another program holds it open without letting
// it be replaced: a hold of a moment is waited out and the save lands; a hold that lasts fails
// the save and leaves the previous file whole, with no new file left beside it.
#include "support/MachineFiles.h"
#include "support/MachineTest.h"

#include <StoreFiles.h>

#include <gtest/gtest.h>

#include <windows.h>

namespace {

constexpr wchar_t kStoreFile[] = L"C:\\Users\\User\\Desktop\\AppsyncConfig.xml";

struct HeldFile {
    HANDLE file;
    DWORD holdMs;
};

DWORD WINAPI letGoLater(LPVOID parameter)
{
    const auto* held = static_cast<const HeldFile*>(parameter);
    Sleep(held->holdMs);
    CloseHandle(held->file);
    return 0;
}

class StoreFileReplaceTest : public test::MachineTest {
protected:
    // Stepped: the other program's hold and the save's pauses run on machine time alone.
    StoreFileReplaceTest() { clock().setStepped(true); }

    // Opens the store file as a scanner does: reading, but letting nobody delete or replace it.
    static HANDLE holdWithoutDeleteSharing()
    {
        return CreateFileW(kStoreFile, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    }
};

TEST_F(StoreFileReplaceTest, AHoldOfAMomentIsWaitedOutAndTheSaveLands)
{
    ASSERT_TRUE(test::writeFileText(kStoreFile, "old"));
    HeldFile held{holdWithoutDeleteSharing(), 200};
    ASSERT_NE(held.file, INVALID_HANDLE_VALUE);
    // The test's thread counts among the machine's from its first wait on: from here on, the
    // hold's machine time cannot pass before the save has begun and waits too.
    Sleep(1);
    const ULONGLONG start = GetTickCount64();
    const HANDLE letter = CreateThread(nullptr, 0, letGoLater, &held, 0, nullptr);
    ASSERT_NE(letter, nullptr);

    EXPECT_TRUE(VMK::ReplaceFileWith(kStoreFile, {'n', 'e', 'w'}));
    EXPECT_GE(GetTickCount64() - start, 200u);
    EXPECT_EQ(test::fileText(kStoreFile), "new");
    WaitForSingleObject(letter, INFINITE);
    CloseHandle(letter);
}

TEST_F(StoreFileReplaceTest, AHoldThatLastsFailsTheSaveAndKeepsThePreviousFile)
{
    ASSERT_TRUE(test::writeFileText(kStoreFile, "old"));
    const HANDLE held = holdWithoutDeleteSharing();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    EXPECT_FALSE(VMK::ReplaceFileWith(kStoreFile, {'n', 'e', 'w'}));
    CloseHandle(held);
    EXPECT_EQ(test::fileText(kStoreFile), "old");
    EXPECT_FALSE(test::fileExists(std::wstring(kStoreFile) + L".new"));
}

} // namespace
