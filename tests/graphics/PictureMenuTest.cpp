// Picture menus as the desktop partition builds them, the shell's answer for a file that is
// not there, and the installation's partition pictures.
#include "GraphicsMachine.h"
#include "PaintedWindow.h"

#include <sim/PopupMenus.h>
#include <sim/SystemProfile.h>

#include <shellapi.h>

#include <filesystem>
#include <set>

namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;
using test::GraphicsTest;
using test::PaintedWindow;

// The ANSI and UTF-16 calls are mixed on one menu, and the recording shown by the popup menus
// component must still match what they set.
TEST_F(GraphicsTest, APictureItemIsRecordedWithItsBitmapsAndData)
{
    const HDC screen = GetDC(nullptr);
    const HBITMAP picture = CreateCompatibleBitmap(screen, 16, 16);
    const HBITMAP check = CreateCompatibleBitmap(screen, 16, 16);
    ReleaseDC(nullptr, screen);
    const HMENU menu = CreatePopupMenu();
    // With MF_BITMAP the bitmap handle travels in the string pointer argument, and MF_CHECKED
    // makes the item start out checked.
    ASSERT_TRUE(AppendMenuA(menu, MF_BITMAP | MF_CHECKED, 13313, reinterpret_cast<LPCSTR>(picture)));
    ASSERT_TRUE(AppendMenuA(menu, MF_STRING, 13314, "Zweite Spalte \xC3\xBC"));
    ASSERT_TRUE(SetMenuItemBitmaps(menu, 13313, MF_BYCOMMAND, nullptr, check));
    ASSERT_TRUE(SetMenuItemBitmaps(menu, 1, MF_BYPOSITION, check, check));
    ASSERT_TRUE(SetMenuItemBitmaps(menu, 1, MF_BYPOSITION, nullptr, nullptr));
    MENUITEMINFOW data{};
    data.cbSize = sizeof(data);
    // With only MIIM_DATA in the mask, only dwItemData changes; the item's bitmap and checked
    // state stay as they were.
    data.fMask = MIIM_DATA;
    data.dwItemData = 0xC0FFEE;
    ASSERT_TRUE(SetMenuItemInfoW(menu, 13313, FALSE, &data));
    // The last error is cleared so that the expected code can only come from the failing call
    // below.
    SetLastError(0);
    EXPECT_FALSE(SetMenuItemBitmaps(menu, 999, MF_BYCOMMAND, nullptr, check));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MENU_ITEM_NOT_FOUND));

    PaintedWindow owner(RECT{0, 0, 10, 10});
    auto& menus = machine().component<sim::PopupMenus>();
    // Set before tracking, since TrackPopupMenu does not return until its menu is closed.
    menus.dismissNext();
    // With TPM_RETURNCMD the chosen command is returned rather than posted as WM_COMMAND; the
    // result is not needed here.
    TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, owner.handle(), nullptr);
    const auto shown = menus.shown();
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].entries.size(), 2u);
    const sim::MenuEntry& item = shown[0].entries[0];
    EXPECT_EQ(item.bitmap, reinterpret_cast<uintptr_t>(picture));
    EXPECT_EQ(item.checkedBitmap, reinterpret_cast<uintptr_t>(check));
    EXPECT_EQ(item.uncheckedBitmap, 0u);
    EXPECT_EQ(item.data, 0xC0FFEEu);
    EXPECT_TRUE(item.checked);
    const sim::MenuEntry& text = shown[0].entries[1];
    EXPECT_EQ(text.bitmap, 0u);
    EXPECT_EQ(text.text, L"Zweite Spalte \u00FC");
    EXPECT_EQ(text.checkedBitmap, 0u);

    // The menu is destroyed before the bitmaps, because destroying a menu does not delete the
    // bitmaps its items use.
    DestroyMenu(menu);
    DeleteObject(picture);
    DeleteObject(check);
}

TEST_F(GraphicsTest, TheShellHasNoIconForAFileThatIsNotThere)
{
    // Zero-initialised, so the null check on hIcon shows the failing call wrote no icon.
    SHFILEINFOW info{};
    EXPECT_EQ(SHGetFileInfoW(L"C:\\Program Files\\Gone\\gone.exe", 0, &info, sizeof(info), SHGFI_ICON | SHGFI_SMALLICON),
              0u);
    EXPECT_EQ(info.hIcon, nullptr);
}

TEST_F(GraphicsTest, EveryInstalledPartitionPictureLoadsInAColourOfItsOwn)
{
    const std::wstring program = machine().component<sim::SystemProfile>().programPath();
    const std::wstring folder = program.substr(0, program.find_last_of(L'\\')) + L"\\ui\\common\\img\\";
    // The file names come from the source tree's installation folder, but each picture is loaded
    // from the installed folder, so a picture that was not installed fails its load.
    const std::filesystem::path source = std::filesystem::path(MONOVUE_TEST_DATA).parent_path().parent_path() /
                                         "installation" / "ui" / "common" / "img";
    std::set<uint32_t> colours;
    int pictures = 0;
    for (const auto& file : std::filesystem::directory_iterator(source)) {
        const std::wstring name = file.path().filename().wstring();
        // rfind with position 0 is a prefix test, so only deskpart_ and dp_ files and the single
        // check4.png are counted.
        if (name.rfind(L"deskpart_", 0) != 0 && name.rfind(L"dp_", 0) != 0 && name != L"check4.png")
            continue;
        SCOPED_TRACE(file.path().filename().string());
        const std::wstring path = folder + name;
        GpBitmap* picture = nullptr;
        // Icon files are loaded by the system and turned into a GDI+ bitmap; every other picture
        // is read directly by GDI+.
        if (file.path().extension() == ".ico") {
            const auto icon = static_cast<HICON>(
                LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
            ASSERT_NE(icon, nullptr);
            ASSERT_EQ(GdipCreateBitmapFromHICON(icon, &picture), Ok);
            DestroyIcon(icon);
        } else {
            ASSERT_EQ(GdipCreateBitmapFromFile(path.c_str(), &picture), Ok);
        }
        // The middle shows the picture's own colour.
        UINT width = 0, height = 0;
        GdipGetImageWidth(picture, &width);
        GdipGetImageHeight(picture, &height);
        ARGB middle = 0;
        // For a 16 by 16 picture this samples the pixel at (8, 8).
        GdipBitmapGetPixel(picture, static_cast<INT>(width / 2), static_cast<INT>(height / 2), &middle);
        // The top byte of an ARGB value is alpha, and 0xFF means the middle pixel is fully opaque.
        EXPECT_EQ(middle >> 24, 0xFFu);
        // insert reports false for a colour already seen, so two pictures sharing a middle colour
        // fail here.
        EXPECT_TRUE(colours.insert(middle).second);
        GdipDisposeImage(picture);
        ++pictures;
    }
    // 47 menu icons, the check mark, the panel picture, 3 backgrounds and 5 buttons x 3 states x 3 DPIs.
    EXPECT_EQ(pictures, 47 + 1 + 1 + 3 + 45);
}

} // namespace
