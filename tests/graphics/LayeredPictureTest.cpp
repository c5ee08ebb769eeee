// Pictures on layered windows: a PNG decoded by GDI+, drawn into a memory device context's
// bitmap and given to a layered window, which the machine records with its place, size and
// pixels. Also the installation's identify pictures, which the program finds beside it.
#include "GraphicsMachine.h"

#include "support/PngFile.h"

#include <sim/SystemProfile.h>

namespace {

using namespace Gdiplus::DllExports;
using test::GraphicsTest;

// Pixels are ARGB with alpha in the top byte and straight colour, as the PNG stores them.
constexpr uint32_t kRed = 0xFFFF0000;
// Premultiplied, this becomes 0x80000080, because 0xFF * 0x80 / 0xFF = 0x80.
constexpr uint32_t kHalfBlue = 0x800000FF;
constexpr uint32_t kClear = 0x00000000;

// A memory device context with a zeroed bitmap of this size selected.
struct Canvas {
    // The screen DC is taken first because both the memory DC and its bitmap are made compatible
    // with it. The bitmap displaces the DC's stock bitmap, which previous keeps for the
    // destructor.
    Canvas(int width, int height)
    {
        screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, width, height);
        previous = SelectObject(dc, bitmap);
    }
    // Steps run in reverse. The bitmap is deselected first because a selected bitmap cannot be
    // deleted, and the memory DC goes before the screen DC it was made from.
    ~Canvas()
    {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
    }
    // screen is held for the Canvas's whole life and only released in the destructor. dc is the
    // context to draw into.
    HDC screen, dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
};

// The 3 x 2 picture goes to (1, 1) of a 5 x 4 canvas. The window then takes the 4 x 3 part
// starting at (1, 1), so the picture's top-left pixel becomes the window's (0, 0).
TEST_F(GraphicsTest, APngDrawnIntoABitmapReachesTheLayeredWindowPremultiplied)
{
    // 3 x 2: red, half-transparent blue, clear / clear, red, red.
    ASSERT_TRUE(writeFile(L"C:\\pictures\\three.png",
                          test::encodePng(3, 2, {kRed, kHalfBlue, kClear, kClear, kRed, kRed})));
    Gdiplus::GpBitmap* picture = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromFile(L"C:\\pictures\\three.png", &picture), Gdiplus::Ok);
    UINT width = 0, height = 0;
    EXPECT_EQ(GdipGetImageWidth(picture, &width), Gdiplus::Ok);
    EXPECT_EQ(GdipGetImageHeight(picture, &height), Gdiplus::Ok);
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(height, 2u);

    Canvas canvas(5, 4);
    Gdiplus::GpGraphics* graphics = nullptr;
    ASSERT_EQ(GdipCreateFromHDC(canvas.dc, &graphics), Gdiplus::Ok);
    // Drawn at its own 3 x 2 size, so no scaling changes a pixel.
    ASSERT_EQ(GdipDrawImageRectI(graphics, picture, 1, 1, 3, 2), Gdiplus::Ok);
    EXPECT_EQ(GdipDeleteGraphics(graphics), Gdiplus::Ok);
    // The picture can go now. Its pixels live on in the canvas bitmap.
    EXPECT_EQ(GdipDisposeImage(picture), Gdiplus::Ok);

    const HWND window = popup(WS_EX_LAYERED | WS_EX_TOPMOST);
    // A negative top is allowed. The window rect becomes 100..104 across and -20..-17 down.
    POINT position{100, -20};
    SIZE size{4, 3};
    POINT source{1, 1};
    // AC_SRC_ALPHA asks for per-pixel alpha; 255 is the constant alpha. The recorded look repeats
    // both.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    // With ULW_ALPHA alone the colour key is not applied, yet it is still recorded as 0xFFFFFF.
    ASSERT_TRUE(UpdateLayeredWindow(window, nullptr, &position, &size, canvas.dc, &source, RGB(255, 255, 255), &blend,
                                    ULW_ALPHA));
    RECT rect{};
    GetWindowRect(window, &rect);
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, -20);
    EXPECT_EQ(rect.right, 104);
    EXPECT_EQ(rect.bottom, -17);

    // Looks are kept under the 32-bit handle value.
    const auto look = layered().lastPicture(handleOf(window));
    ASSERT_TRUE(look);
    EXPECT_TRUE(look->pixelAlpha);
    EXPECT_EQ(look->constantAlpha, 255);
    EXPECT_EQ(look->colorKey, 0xFFFFFFu);
    EXPECT_EQ(look->flags, static_cast<uint32_t>(ULW_ALPHA));
    // The window's 4 x 3 from (1, 1) of the bitmap: the picture, then untouched (clear) pixels.
    EXPECT_EQ(look->pixels, (std::vector<uint32_t>{kRed, 0x80000080, kClear, kClear,  //
                                                   kClear, kRed, kRed, kClear,         //
                                                   kClear, kClear, kClear, kClear}));
}

TEST_F(GraphicsTest, PicturesGdiplusCannotReadAreRefused)
{
    Gdiplus::GpBitmap* picture = nullptr;
    // A missing file and content that is not a picture fail with different GDI+ statuses.
    EXPECT_EQ(GdipCreateBitmapFromFile(L"C:\\pictures\\missing.png", &picture), Gdiplus::InvalidParameter);
    ASSERT_TRUE(writeFile(L"C:\\pictures\\text.png", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'}));
    EXPECT_EQ(GdipCreateBitmapFromFile(L"C:\\pictures\\text.png", &picture), Gdiplus::OutOfMemory);
    EXPECT_EQ(picture, nullptr);

    // Without a session GDI+ does nothing.
    ASSERT_TRUE(writeFile(L"C:\\pictures\\red.png", test::solidPng(2, 2, kRed)));
    // The field is zeroed so the fixture's destructor does not shut this session down a second
    // time.
    Gdiplus::GdiplusShutdown(gdiplus);
    gdiplus = 0;
    EXPECT_EQ(GdipCreateBitmapFromFile(L"C:\\pictures\\red.png", &picture), Gdiplus::GdiplusNotInitialized);
}

TEST_F(GraphicsTest, OnlyALayeredWindowTakesAPictureAndOnlyFromInsideTheBitmap)
{
    Canvas canvas(8, 8);
    POINT position{0, 0};
    SIZE size{8, 8};
    POINT inside{0, 0};
    // From x = 1, an 8-wide read reaches column 8, outside the 8 x 8 bitmap.
    POINT overhanging{1, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};

    const HWND plain = popup(0);
    SetLastError(0);
    // The window lacks WS_EX_LAYERED.
    EXPECT_FALSE(UpdateLayeredWindow(plain, nullptr, &position, &size, canvas.dc, &inside, 0, &blend, ULW_ALPHA));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    const HWND window = popup(WS_EX_LAYERED);
    EXPECT_FALSE(UpdateLayeredWindow(window, nullptr, &position, &size, canvas.dc, &overhanging, 0, &blend, ULW_ALPHA));
    // ULW_ALPHA needs a blend function.
    EXPECT_FALSE(UpdateLayeredWindow(window, nullptr, &position, &size, canvas.dc, &inside, 0, nullptr, ULW_ALPHA));
    // Failed calls leave no recorded picture.
    EXPECT_FALSE(layered().lastPicture(handleOf(window)));
    EXPECT_TRUE(UpdateLayeredWindow(window, nullptr, &position, &size, canvas.dc, &inside, 0, &blend, ULW_ALPHA));

    // Once its look is set by attributes, the window takes no further pictures.
    const HWND faded = popup(WS_EX_LAYERED);
    // COLORREF keeps red in the low byte, so RGB(1, 2, 3) is recorded as 0x030201.
    ASSERT_TRUE(SetLayeredWindowAttributes(faded, RGB(1, 2, 3), 128, LWA_ALPHA | LWA_COLORKEY));
    const auto looks = layered().looksOf(handleOf(faded));
    ASSERT_EQ(looks.size(), 1u);
    EXPECT_EQ(looks[0].kind, sim::LayeredLook::Kind::Attributes);
    EXPECT_EQ(looks[0].constantAlpha, 128);
    EXPECT_EQ(looks[0].colorKey, 0x030201u);
    EXPECT_FALSE(UpdateLayeredWindow(faded, nullptr, &position, &size, canvas.dc, &inside, 0, &blend, ULW_ALPHA));
    // A window that is not layered also refuses attributes.
    EXPECT_FALSE(SetLayeredWindowAttributes(plain, 0, 255, LWA_ALPHA));
}

TEST_F(GraphicsTest, TheIdentifyPicturesAreInstalledBesideTheProgram)
{
    const std::wstring program = machine().component<sim::SystemProfile>().programPath();
    const std::wstring folder = program.substr(0, program.find_last_of(L'\\')) + L"\\ui\\common\\img\\";
    // Pictures 1 to 8 are loaded; SCOPED_TRACE tags any failure with its number.
    for (int number = 1; number <= 8; ++number) {
        SCOPED_TRACE(number);
        const std::wstring path = folder + L"img_identify_" + std::to_wstring(number) + L"_100.png";
        Gdiplus::GpBitmap* picture = nullptr;
        ASSERT_EQ(GdipCreateBitmapFromFile(path.c_str(), &picture), Gdiplus::Ok);
        UINT width = 0;
        GdipGetImageWidth(picture, &width);
        EXPECT_GT(width, 0u);
        GdipDisposeImage(picture);
    }
}

} // namespace
