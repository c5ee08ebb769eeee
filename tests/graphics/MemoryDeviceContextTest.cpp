// Memory device contexts and bitmaps: compatible with the screen, a bitmap in one device
// context at a time, deleted only once deselected, and nothing left behind.
#include "GraphicsMachine.h"

namespace {

using test::GraphicsTest;

TEST_F(GraphicsTest, AMemoryContextMeasuresLikeTheScreenItIsCompatibleWith)
{
    // Counts before the test, so the screen DC and the memory DC show as exactly two more.
    const DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    ASSERT_NE(memory, nullptr);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1280);
    // The memory DC reports the fixture screen's 1280 x 1024.
    EXPECT_EQ(GetDeviceCaps(memory, HORZRES), 1280);
    EXPECT_EQ(GetDeviceCaps(memory, VERTRES), 1024);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), before + 2);

    // Each kind ends its own way.
    EXPECT_EQ(ReleaseDC(nullptr, memory), 0);
    // A DC from GetDC must be released; DeleteDC refuses it.
    EXPECT_FALSE(DeleteDC(screen));
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), before);
}

TEST_F(GraphicsTest, ABitmapIsInOneContextAtATimeAndDeletedOnlyWhenFree)
{
    const DWORD before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const HDC screen = GetDC(nullptr);
    const HDC first = CreateCompatibleDC(screen);
    const HDC second = CreateCompatibleDC(screen);
    const HBITMAP bitmap = CreateCompatibleBitmap(screen, 4, 3);
    ASSERT_NE(bitmap, nullptr);

    // Gives back the stock bitmap the new memory DC started with.
    const HGDIOBJ stock = SelectObject(first, bitmap);
    ASSERT_NE(stock, nullptr);
    SetLastError(0);
    // While first holds the bitmap, second cannot select it.
    EXPECT_EQ(SelectObject(second, bitmap), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(DeleteObject(bitmap));
    // A stock object cannot be deleted.
    EXPECT_FALSE(DeleteObject(stock));

    // Restoring the stock bitmap hands back the bitmap, leaving it free for second.
    EXPECT_EQ(SelectObject(first, stock), static_cast<HGDIOBJ>(bitmap));
    EXPECT_NE(SelectObject(second, bitmap), nullptr);
    // Deleting the context frees its bitmap.
    EXPECT_TRUE(DeleteDC(second));
    // Only once second is gone is the bitmap unselected, so the delete succeeds.
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_TRUE(DeleteDC(first));
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), before);

    // An unknown DC handle gives null for both calls.
    EXPECT_EQ(CreateCompatibleBitmap(reinterpret_cast<HDC>(0x7FFF0000), 4, 4), nullptr);
    EXPECT_EQ(CreateCompatibleDC(reinterpret_cast<HDC>(0x7FFF0000)), nullptr);
}

} // namespace
