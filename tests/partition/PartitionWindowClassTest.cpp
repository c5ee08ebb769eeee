// The partition's window classes: a class registered before, as when the partition starts again
// in the same process, leaves none of the brushes and icons made for it again behind.
#include "support/MachineTest.h"

#include <PartitionWindowClass.h>

#include <windows.h>

#include <objbase.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

namespace {

class PartitionWindowClassTest : public test::MachineTest {
protected:
    PartitionWindowClassTest() : MachineTest(kFast)
    {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&gdiplus, &input, nullptr);
    }
    ~PartitionWindowClassTest() override { Gdiplus::GdiplusShutdown(gdiplus); }

    ULONG_PTR gdiplus = 0;
};

HICON newIcon()
{
    Gdiplus::GpBitmap* bitmap = nullptr;
    HICON icon = nullptr;
    if (Gdiplus::DllExports::GdipCreateBitmapFromScan0(16, 16, 0, PixelFormat32bppARGB, nullptr, &bitmap) ==
        Gdiplus::Ok) {
        Gdiplus::DllExports::GdipCreateHICONFromBitmap(bitmap, &icon);
        Gdiplus::DllExports::GdipDisposeImage(bitmap);
    }
    return icon;
}

// A look whose brush and icons were made for the class alone, as the partition's window's is.
VMK::PartitionClassLook ownedLook()
{
    VMK::PartitionClassLook look;
    look.background = CreateSolidBrush(RGB(10, 20, 30));
    look.ownsBackground = true;
    look.icon = newIcon();
    look.smallIcon = newIcon();
    look.ownsIcons = true;
    return look;
}

TEST_F(PartitionWindowClassTest, ARegisteredClassLeavesNoneOfTheHandlesMadeForItAgain)
{
    const wchar_t* const kClass = L"PartitionWindowClassTestWindow";
    ASSERT_TRUE(VMK::registerPartitionClass(GetModuleHandleW(nullptr), kClass, DefWindowProcW, ownedLook()));
    const DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);

    const VMK::PartitionClassLook again = ownedLook();
    ASSERT_NE(again.icon, nullptr);
    ASSERT_NE(again.smallIcon, nullptr);
    ASSERT_GT(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user) << "the icons count as user objects";
    EXPECT_TRUE(VMK::registerPartitionClass(GetModuleHandleW(nullptr), kClass, DefWindowProcW, again));
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdi);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user);
}

} // namespace
