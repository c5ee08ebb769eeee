// The global and local heaps: fixed and moveable blocks, locks and reallocation.
#include "support/MachineTest.h"

#include <windows.h>

#include <cstring>

namespace {

class GlobalHeapTest : public test::MachineTest {};

TEST_F(GlobalHeapTest, MoveableBlockKeepsItsHandleAndBytesWhenItGrows)
{
    HGLOBAL block = GlobalAlloc(GHND, 16);
    ASSERT_NE(block, nullptr);
    auto* bytes = static_cast<char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_NE(static_cast<void*>(bytes), block);
    std::memcpy(bytes, "0123456789abcdef", 16);
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));

    EXPECT_EQ(GlobalReAlloc(block, 9600 * 2, GMEM_ZEROINIT), block);
    EXPECT_EQ(GlobalSize(block), 9600u * 2);
    bytes = static_cast<char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::memcmp(bytes, "0123456789abcdef", 16), 0);
    for (size_t i = 16; i < 9600 * 2; ++i)
        ASSERT_EQ(bytes[i], 0) << "at " << i;
    EXPECT_EQ(GlobalHandle(bytes), block);

    // Locked, it may not move unless the caller allows it.
    EXPECT_EQ(GlobalReAlloc(block, 100000, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
    EXPECT_EQ(GlobalReAlloc(block, 100000, GMEM_MOVEABLE), block);
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST_F(GlobalHeapTest, LockCountsNest)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalLock(block), GlobalLock(block));
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 2u);
    EXPECT_TRUE(GlobalUnlock(block));
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    EXPECT_FALSE(GlobalUnlock(block));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
    GlobalFree(block);
}

TEST_F(GlobalHeapTest, FixedBlocksAreTheirOwnAddress)
{
    HGLOBAL global = GlobalAlloc(GPTR, 32);
    HLOCAL local = LocalAlloc(LPTR, 32);
    for (HANDLE block : {global, local}) {
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(GlobalLock(block), block);
        EXPECT_EQ(static_cast<const char*>(block)[31], 0);
    }
    EXPECT_EQ(LocalFree(local), nullptr);
    EXPECT_EQ(GlobalFree(global), nullptr);
    // A freed block is no longer a block.
    EXPECT_EQ(GlobalFree(global), global);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalLock(global), nullptr);
}

} // namespace
