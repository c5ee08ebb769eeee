// GDI+ drawing: into a window through its paint device context, into bitmaps over memory,
// with dashed pens, pictures from icons and files, and text in the machine's font model.
#include "GraphicsMachine.h"
#include "PaintedWindow.h"

#include "gdi/GdiObjects.h"
#include "support/MachineFiles.h"
#include "support/NoFileInPlace.h"
#include "support/PictureFiles.h"
#include "support/PngFile.h"

#include <sim/Appearance.h>

namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;
using test::GraphicsTest;
using test::PaintedWindow;

// Colours are ARGB with alpha in the top byte, and these four are fully opaque.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlack = 0xFF000000;

// A square picture: left half one colour, right half another.
std::vector<uint32_t> halves(uint32_t size, uint32_t left, uint32_t right)
{
    // Pixels are row-major: row y starts at y * size.
    std::vector<uint32_t> pixels(size * size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
            pixels[y * size + x] = x < size / 2 ? left : right;
    return pixels;
}

// A GDI+ bitmap over the test's own pixels.
struct Pixels {
    // The bitmap draws straight into the zeroed memory with a stride of width * 4 bytes, so at()
    // reads what was drawn without locking the bitmap. With a premultiplied format, memory holds
    // the premultiplied values.
    Pixels(int width, int height, PixelFormat format = PixelFormat32bppARGB)
        : width(width), memory(static_cast<size_t>(width) * height, 0)
    {
        EXPECT_EQ(GdipCreateBitmapFromScan0(width, height, width * 4, format,
                                            reinterpret_cast<BYTE*>(memory.data()), &bitmap),
                  Ok);
        EXPECT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
    }
    // The graphics is deleted before the image it draws into.
    ~Pixels()
    {
        GdipDeleteGraphics(graphics);
        GdipDisposeImage(bitmap);
    }
    // Row-major: row y begins at y * width.
    uint32_t at(int x, int y) const { return memory[static_cast<size_t>(y) * width + x]; }
    int width;
    std::vector<uint32_t> memory;
    GpBitmap* bitmap = nullptr;
    GpGraphics* graphics = nullptr;
};

TEST_F(GraphicsTest, AnIconDrawnStretchedThroughThePaintContextShowsInTheWindow)
{
    ASSERT_TRUE(writeFile(L"C:\\img\\halves.ico", test::encodeIco({{16, halves(16, kRed, kBlue), false}})));
    const auto icon = static_cast<HICON>(
        LoadImageW(nullptr, L"C:\\img\\halves.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
    ASSERT_NE(icon, nullptr);
    GpBitmap* picture = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromHICON(icon, &picture), Ok);

    // Client area 64 x 32, so the 16-pixel icon is stretched four times across and twice down.
    // Columns 0 to 31 come from the red half, and 32 to 63 from the blue half.
    PaintedWindow window(RECT{50, 50, 114, 82});
    window.onPaint = [&](HDC dc, const PAINTSTRUCT&) {
        GpGraphics* graphics = nullptr;
        ASSERT_EQ(GdipCreateFromHDC(dc, &graphics), Ok);
        RECT client{};
        GetClientRect(window.handle(), &client);
        EXPECT_EQ(GdipDrawImageRectI(graphics, picture, 0, 0, client.right, client.bottom), Ok);
        GdipDeleteGraphics(graphics);
    };
    // Processes the pending messages, so onPaint runs before the pixels are read.
    PaintedWindow::pump();
    for (auto [x, y, expected] : {std::tuple{0, 0, kRed}, {31, 31, kRed}, {32, 0, kBlue}, {63, 31, kBlue}})
        EXPECT_EQ(window.pixel(x, y), expected) << x << "," << y;
    GdipDisposeImage(picture);
    DestroyIcon(icon);
}

TEST_F(GraphicsTest, ADashedLineHasItsGapsWhereThePatternPutsThem)
{
    Pixels canvas(100, 20);
    ASSERT_EQ(GdipGraphicsClear(canvas.graphics, kBlack), Ok);
    GpPen* pen = nullptr;
    ASSERT_EQ(GdipCreatePen1(kWhite, 3, UnitPixel, &pen), Ok);
    ASSERT_EQ(GdipSetPenDashStyle(pen, DashStyleDash), Ok);
    ASSERT_EQ(GdipSetPenDashOffset(pen, 5), Ok);
    ASSERT_EQ(GdipSetPenDashCap197819(pen, DashCapFlat), Ok);
    ASSERT_EQ(GdipDrawLineI(canvas.graphics, pen, 0, 10, 90, 10), Ok);
    GdipDeletePen(pen);
    // Width 3: dashes of 9, gaps of 3; the offset of 5 widths starts the pattern 15 in, so the
    // first gap is at 6 to 8 and every 12 after. The pen covers rows 9 to 11.
    for (int x = 0; x <= 90; ++x) {
        // For x = 0, (0 + 15) % 12 = 3 falls in a dash. For x = 6, 21 % 12 = 9 begins a gap, which
        // lasts through x = 8.
        const uint32_t expected = (x + 15) % 12 < 9 ? kWhite : kBlack;
        for (int y : {9, 10, 11})
            ASSERT_EQ(canvas.at(x, y), expected) << x << "," << y;
        // The rows just above and below the 3-pixel pen stay untouched.
        ASSERT_EQ(canvas.at(x, 8), kBlack);
        ASSERT_EQ(canvas.at(x, 12), kBlack);
    }
    // Column 91 lies past the line's end at 90, so it stays black.
    EXPECT_EQ(canvas.at(91, 10), kBlack);
}

TEST_F(GraphicsTest, RectanglesFillsAndClearsKeepTheBitmapsFormat)
{
    struct Case {
        PixelFormat format;
        uint32_t halfRed; // 0x80FF0000 as the format stores it
    };
    // For the premultiplied format, red 0xFF at alpha 0x80 is stored as 0x80, which gives
    // 0x80800000.
    for (const Case& row : {Case{PixelFormat32bppARGB, 0x80FF0000u}, Case{PixelFormat32bppPARGB, 0x80800000u}}) {
        Pixels canvas(12, 10, row.format);
        ASSERT_EQ(GdipGraphicsClear(canvas.graphics, 0x80FF0000), Ok);
        EXPECT_EQ(canvas.at(0, 0), row.halfRed);
        GpSolidFill* brush = nullptr;
        ASSERT_EQ(GdipCreateSolidFill(kBlue, &brush), Ok);
        // Width 3 and height 4 from (2, 2) cover columns 2 to 4 and rows 2 to 5. Hence (5, 5) and
        // (4, 6) keep the cleared colour.
        ASSERT_EQ(GdipFillRectangleI(canvas.graphics, brush, 2, 2, 3, 4), Ok);
        EXPECT_EQ(canvas.at(2, 2), kBlue);
        EXPECT_EQ(canvas.at(4, 5), kBlue);
        EXPECT_EQ(canvas.at(5, 5), row.halfRed);
        EXPECT_EQ(canvas.at(4, 6), row.halfRed);
        GdipDeleteBrush(brush);

        // A one-pixel outline covers both its edges: 7 + 1 columns.
        GpPen* pen = nullptr;
        GdipCreatePen1(kWhite, 1, UnitPixel, &pen);
        // The outline's right edge is at 1 + 7 = 8 and its bottom edge at 1 + 5 = 6.
        ASSERT_EQ(GdipDrawRectangleI(canvas.graphics, pen, 1, 1, 7, 5), Ok);
        GdipDeletePen(pen);
        for (auto [x, y] : {std::pair{1, 1}, {8, 1}, {8, 6}, {1, 6}, {4, 1}, {8, 3}})
            EXPECT_EQ(canvas.at(x, y), kWhite) << x << "," << y;
        EXPECT_EQ(canvas.at(9, 3), row.halfRed);
        EXPECT_EQ(canvas.at(2, 7), row.halfRed);
        ARGB read = 0;
        ASSERT_EQ(GdipBitmapGetPixel(canvas.bitmap, 0, 0, &read), Ok);
        // Whichever way the format stores the pixel, the alpha read back is 0x80.
        EXPECT_EQ(read >> 24, 0x80u);
    }
}

TEST_F(GraphicsTest, AnIconFileTurnedIntoABitmapOnWhiteShowsItsPixels)
{
    // 32 x 32: opaque red left, transparent right; the 16-pixel entry is blue, so the default
    // size picks the right one.
    std::vector<uint32_t> big = halves(32, kRed, 0x00000000);
    ASSERT_TRUE(writeFile(L"C:\\img\\two.ico", test::encodeIco({{16, halves(16, kBlue, kBlue), true}, {32, big, false}})));
    const auto icon = static_cast<HICON>(
        LoadImageW(nullptr, L"C:\\img\\two.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
    ASSERT_NE(icon, nullptr);
    GpBitmap* picture = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromHICON(icon, &picture), Ok);
    HBITMAP onWhite = nullptr;
    // The white background fills the icon's transparent pixels: the top-right pixel comes out
    // white, while the left half stays red.
    ASSERT_EQ(GdipCreateHBITMAPFromBitmap(picture, &onWhite, 0xFFFFFFFF), Ok);
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(dc, onWhite);
    // pixels[31 * 32 + 15] is row 31, column 15, the last pixel of the red half on the bottom row.
    win32::gdi::withSelectedBitmap(dc, [](win32::gdi::Bitmap& bitmap) {
        ASSERT_EQ(bitmap.width, 32);
        EXPECT_EQ(bitmap.pixels[0], kRed);
        EXPECT_EQ(bitmap.pixels[31], kWhite);
        EXPECT_EQ(bitmap.pixels[31 * 32 + 15], kRed);
    });
    // The previous bitmap is selected back before the DC and the bitmap are deleted.
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(onWhite);
    GdipDisposeImage(picture);
    DestroyIcon(icon);

    // The small entry is a PNG: asked for by size, it is the one taken.
    const auto small = static_cast<HICON>(LoadImageW(nullptr, L"C:\\img\\two.ico", IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
    ASSERT_NE(small, nullptr);
    GpBitmap* smallPicture = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromHICON(small, &smallPicture), Ok);
    ARGB color = 0;
    // Pixel (15, 15) is blue, which shows the 16-pixel entry was decoded rather than the 32-pixel
    // one scaled down.
    GdipBitmapGetPixel(smallPicture, 15, 15, &color);
    EXPECT_EQ(color, kBlue);
    GdipDisposeImage(smallPicture);
    DestroyIcon(small);
}

TEST_F(GraphicsTest, DamagedPictureFilesGiveNoPicture)
{
    const std::vector<uint8_t> ico = test::encodeIco({{16, halves(16, kRed, kBlue), false}});
    const std::vector<uint8_t> png = test::solidPng(4, 4, kRed);
    const std::vector<uint8_t> bmp = test::encodeBmp(4, 4, std::vector<uint32_t>(16, kRed));
    // Keeping only the first half leaves each file's header intact while its data runs short.
    auto cut = [](std::vector<uint8_t> bytes) {
        bytes.resize(bytes.size() / 2);
        return bytes;
    };
    ASSERT_TRUE(writeFile(L"C:\\bad\\cut.ico", cut(ico)));
    ASSERT_TRUE(writeFile(L"C:\\bad\\cut.png", cut(png)));
    ASSERT_TRUE(writeFile(L"C:\\bad\\cut.bmp", cut(bmp)));
    ASSERT_TRUE(writeFile(L"C:\\bad\\text.ico", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'c', 'o', 'n'}));
    for (const wchar_t* path : {L"C:\\bad\\cut.ico", L"C:\\bad\\text.ico", L"C:\\bad\\missing.ico"}) {
        // The last error is cleared first, so a nonzero value afterwards shows the failing load
        // set it.
        SetLastError(0);
        EXPECT_EQ(LoadImageW(nullptr, path, IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE), nullptr) << path;
        EXPECT_NE(GetLastError(), 0u);
    }
    for (const wchar_t* path : {L"C:\\bad\\cut.png", L"C:\\bad\\cut.bmp"}) {
        GpBitmap* picture = nullptr;
        // Truncated PNG and BMP files give OutOfMemory rather than a picture.
        EXPECT_EQ(GdipCreateBitmapFromFile(path, &picture), OutOfMemory) << path;
    }
}

// A FIFO blocked the reading thread for good; a link to /dev/zero was read for a minute, and then
// the allocation's exception left the flat API.
TEST_F(GraphicsTest, WhatIsNoPictureFileGivesAStatusAtOnce)
{
    const std::wstring path = L"C:\\img\\logo.png";
    ASSERT_TRUE(writeFile(path, test::solidPng(4, 4, kRed)));
    // Each pass puts something that is not a regular file where the PNG was. readerWaited then
    // shows whether reading it blocked.
    for (const char* device : {static_cast<const char*>(nullptr), "/dev/zero", "/dev/null"}) {
        test::NoFileInPlace notAFile(path, device);
        SCOPED_TRACE(notAFile.what());
        ASSERT_TRUE(notAFile.made());
        GpBitmap* picture = nullptr;
        // Both entry points refuse the path with InvalidParameter and leave the picture null.
        EXPECT_EQ(GdipCreateBitmapFromFile(path.c_str(), &picture), InvalidParameter);
        EXPECT_EQ(GdipCreateBitmapFromFileICM(path.c_str(), &picture), InvalidParameter);
        EXPECT_FALSE(notAFile.readerWaited());
        EXPECT_EQ(picture, nullptr);
    }
    // A directory under the same name gets the same status.
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
    GpBitmap* picture = nullptr;
    EXPECT_EQ(GdipCreateBitmapFromFile(path.c_str(), &picture), InvalidParameter);
}

TEST_F(GraphicsTest, APictureFileAbove64MegabytesIsNotRead)
{
    const std::wstring path = L"C:\\img\\padded.png";
    // Bytes after a picture's end are no part of it: the file is a picture as long as it is read.
    for (const auto& [size, status] : {std::pair{64ull << 20, Ok}, std::pair{(64ull << 20) + 1, OutOfMemory}}) {
        SCOPED_TRACE(size);
        ASSERT_TRUE(writeFile(path, test::solidPng(4, 4, kRed)));
        ASSERT_TRUE(test::extendFile(path, size));
        GpBitmap* picture = nullptr;
        EXPECT_EQ(GdipCreateBitmapFromFile(path.c_str(), &picture), status);
        // Only a decoded picture is checked; the padding must not disturb its last pixel.
        if (picture != nullptr) {
            ARGB color = 0;
            GdipBitmapGetPixel(picture, 3, 3, &color);
            EXPECT_EQ(color, kRed);
            GdipDisposeImage(picture);
        }
    }
}

// Pixel i sits at column i % 3 and row i / 3, so i = 4 is (1, 1) = 0xFF123456. Three 24-bit pixels
// are 9 bytes, which BMP pads to 12 per row, so only the 24-bit pass exercises row padding.
TEST_F(GraphicsTest, BmpFilesDecodeTheirRowsAndDepths)
{
    const std::vector<uint32_t> pixels{kRed, kBlue, kWhite, kBlack, 0xFF123456, 0xFF00FF00};
    for (uint16_t bits : {uint16_t{24}, uint16_t{32}}) {
        ASSERT_TRUE(writeFile(L"C:\\img\\p.bmp", test::encodeBmp(3, 2, pixels, bits)));
        GpBitmap* picture = nullptr;
        ASSERT_EQ(GdipCreateBitmapFromFile(L"C:\\img\\p.bmp", &picture), Ok) << bits;
        for (int i = 0; i < 6; ++i) {
            ARGB color = 0;
            GdipBitmapGetPixel(picture, i % 3, i / 3, &color);
            EXPECT_EQ(color, pixels[static_cast<size_t>(i)]) << bits << " bits, pixel " << i;
        }
        GdipDisposeImage(picture);
    }
}

TEST_F(GraphicsTest, TextIsAlignedInItsBoxInTheFontModel)
{
    GpFontFamily* family = nullptr;
    ASSERT_EQ(GdipCreateFontFamilyFromName(L"Arial", nullptr, &family), Ok);
    GpFont* font = nullptr;
    // 12 points at 96 DPI: 16 pixels high, cells 8 wide.
    ASSERT_EQ(GdipCreateFont(family, 12, FontStyleRegular, UnitPoint, &font), Ok);
    GpStringFormat* format = nullptr;
    ASSERT_EQ(GdipCreateStringFormat(0, 0, &format), Ok);
    ASSERT_EQ(GdipSetStringFormatAlign(format, StringAlignmentCenter), Ok);
    ASSERT_EQ(GdipSetStringFormatLineAlign(format, StringAlignmentFar), Ok);
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(0xFF141414, &brush);

    Pixels canvas(100, 40);
    const RectF box(0, 0, 100, 40);
    // A length of -1 tells GDI+ the string ends at its terminator.
    ASSERT_EQ(GdipDrawString(canvas.graphics, L"Ab", -1, font, &box, format, brush), Ok);
    // 16 wide, centred: 42 to 57; 16 high at the bottom: 24 to 39.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(canvas.at(x, y) == 0xFF141414u, x >= 42 && x < 58 && y >= 24) << x << "," << y;

    GdipDeleteBrush(brush);
    GdipDeleteStringFormat(format);
    GdipDeleteFont(font);
    GdipDeleteFontFamily(family);
}

TEST_F(GraphicsTest, AFamilyTheMachineLacksIsNotFoundAndTheGenericOneStands)
{
    auto& appearance = machine().component<sim::Appearance>();
    // The lowercase name is found, so family lookup ignores case.
    ASSERT_TRUE(appearance.hasFontFamily(L"arial"));
    GpFontFamily* family = nullptr;
    EXPECT_EQ(GdipCreateFontFamilyFromName(L"No Such Family", nullptr, &family), FontFamilyNotFound);
    // The generic sans-serif family still resolves when a named family does not.
    ASSERT_EQ(GdipGetGenericFontFamilySansSerif(&family), Ok);
    GpFont* font = nullptr;
    EXPECT_EQ(GdipCreateFont(family, 10, FontStyleRegular, UnitPixel, &font), Ok);
    GdipDeleteFont(font);
    GdipDeleteFontFamily(family);
}

class MachineWithoutArial : public test::MachineTest {
protected:
    // This fixture derives from MachineTest rather than GraphicsTest, so it starts GDI+ itself and
    // shuts it down with the same token. Its machine lists Tahoma as its only font family.
    MachineWithoutArial()
        : MachineTest(1.0, R"(<machine name="fonts"><fonts><family name="Tahoma"/></fonts></machine>)")
    {
        GdiplusStartupInput input;
        GdiplusStartup(&token, &input, nullptr);
    }
    ~MachineWithoutArial() override { GdiplusShutdown(token); }
    ULONG_PTR token = 0;
};

TEST_F(MachineWithoutArial, ArialIsNotFound)
{
    GpFontFamily* family = nullptr;
    EXPECT_EQ(GdipCreateFontFamilyFromName(L"Arial", nullptr, &family), FontFamilyNotFound);
    // The family the machine does have is found even when written in lowercase.
    ASSERT_EQ(GdipCreateFontFamilyFromName(L"tahoma", nullptr, &family), Ok);
    GdipDeleteFontFamily(family);
}

} // namespace
