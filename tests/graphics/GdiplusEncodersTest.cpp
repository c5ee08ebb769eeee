// GDI+ encoders: the list a program picks PNG or JPEG from by MIME type, bitmaps saved as
// files and read back, and icons made from bitmaps.
#include "GraphicsMachine.h"

#include "support/LargePictures.h"
#include "support/PngFile.h"

#include <sim/Disk.h>

#include <sys/resource.h>

#include <cwchar>
#include <map>
#include <optional>
#include <string>

namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;
using test::GraphicsTest;

// The class id of the encoder of that MIME type, as programs look it up.
std::optional<CLSID> encoderFor(const wchar_t* mimeType)
{
    UINT count = 0;
    UINT size = 0;
    if (GdipGetImageEncodersSize(&count, &size) != Ok || size == 0)
        return std::nullopt;
    std::vector<BYTE> buffer(size);
    auto* list = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    if (GdipGetImageEncoders(count, size, list) != Ok)
        return std::nullopt;
    for (UINT i = 0; i < count; ++i) {
        if (std::wcscmp(list[i].MimeType, mimeType) == 0)
            return list[i].Clsid;
    }
    return std::nullopt;
}

// A 3 x 2 bitmap of its own: opaque, half-transparent and fully transparent pixels.
const std::vector<uint32_t> kPixels{0xFFFF0000, 0x8000FF00, 0x00000000, 0xFF0000FF, 0x40FFFFFF, 0xFF102030};

GpBitmap* sampleBitmap()
{
    GpBitmap* bitmap = nullptr;
    EXPECT_EQ(GdipCreateBitmapFromScan0(3, 2, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
    GpGraphics* graphics = nullptr;
    EXPECT_EQ(GdipGetImageGraphicsContext(bitmap, &graphics), Ok);
    for (int i = 0; i < 6; ++i) {
        GpSolidFill* brush = nullptr;
        GdipCreateSolidFill(kPixels[i], &brush);
        // Filling over transparent pixels leaves the colour as it is (source over nothing).
        GdipFillRectangleI(graphics, brush, i % 3, i / 3, 1, 1);
        GdipDeleteBrush(brush);
    }
    GdipDeleteGraphics(graphics);
    return bitmap;
}

std::vector<uint32_t> pixelsOf(GpBitmap* bitmap, int width, int height)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            ARGB color = 0;
            EXPECT_EQ(GdipBitmapGetPixel(bitmap, x, y, &color), Ok);
            pixels.push_back(color);
        }
    }
    return pixels;
}

class GdiplusEncodersTest : public GraphicsTest {
protected:
    GdiplusEncodersTest() { CreateDirectoryW(L"C:\\out", nullptr); }
    sim::Disk& disk() { return machine().component<sim::Disk>(); }
    // Saves the bitmap through the encoder of that MIME type and answers the file's bytes;
    // nothing when the save fails.
    std::optional<std::vector<uint8_t>> saved(GpBitmap* bitmap, const wchar_t* mimeType, const wchar_t* path)
    {
        const auto encoder = encoderFor(mimeType);
        if (!encoder || GdipSaveImageToFile(bitmap, path, &*encoder, nullptr) != Ok)
            return std::nullopt;
        return disk().readFile(path);
    }
    // A square bitmap of one colour saved as JPEG: the file's bytes.
    std::vector<uint8_t> solidJpeg(int size, const wchar_t* path)
    {
        GpBitmap* bitmap = nullptr;
        EXPECT_EQ(GdipCreateBitmapFromScan0(size, size, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
        GpGraphics* graphics = nullptr;
        GdipGetImageGraphicsContext(bitmap, &graphics);
        GdipGraphicsClear(graphics, 0xFF3080C0);
        GdipDeleteGraphics(graphics);
        const auto bytes = saved(bitmap, L"image/jpeg", path);
        GdipDisposeImage(bitmap);
        EXPECT_TRUE(bytes);
        return bytes.value_or(std::vector<uint8_t>{});
    }
};

TEST_F(GdiplusEncodersTest, TheListNamesPngAndJpegWithTheirExtensionsAndSignatures)
{
    UINT count = 0;
    UINT size = 0;
    ASSERT_EQ(GdipGetImageEncodersSize(&count, &size), Ok);
    ASSERT_EQ(count, 2u);
    std::vector<BYTE> buffer(size);
    auto* list = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    // A size other than the one asked for is refused rather than overrun.
    EXPECT_EQ(GdipGetImageEncoders(count, size - 1, list), GenericError);
    ASSERT_EQ(GdipGetImageEncoders(count, size, list), Ok);

    std::map<std::wstring, std::wstring> extensions;
    for (UINT i = 0; i < count; ++i) {
        extensions[list[i].MimeType] = list[i].FilenameExtension;
        EXPECT_TRUE(list[i].Flags & ImageCodecFlagsEncoder);
        // Every text and signature lies inside the caller's buffer.
        for (const void* inside : {static_cast<const void*>(list[i].MimeType), static_cast<const void*>(list[i].SigPattern),
                                   static_cast<const void*>(list[i].SigMask)}) {
            EXPECT_GE(static_cast<const BYTE*>(inside), buffer.data());
            EXPECT_LT(static_cast<const BYTE*>(inside), buffer.data() + size);
        }
    }
    EXPECT_EQ(extensions[L"image/png"], L"*.PNG");
    EXPECT_EQ(extensions[L"image/jpeg"], L"*.JPG;*.JPEG;*.JPE;*.JFIF");
    const auto png = encoderFor(L"image/png");
    ASSERT_TRUE(png);
    // The class id programs hard-code for GDI+'s PNG encoder.
    const CLSID expected{0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
    EXPECT_TRUE(*png == expected);
}

TEST_F(GdiplusEncodersTest, ABitmapSavedAsPngReadsBackWithItsAlpha)
{
    GpBitmap* bitmap = sampleBitmap();
    const auto bytes = saved(bitmap, L"image/png", L"C:\\out\\sample.png");
    ASSERT_TRUE(bytes);
    ASSERT_GE(bytes->size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(bytes->begin(), bytes->begin() + 8),
              (std::vector<uint8_t>{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}));

    for (auto load : {&GdipCreateBitmapFromFile, &GdipCreateBitmapFromFileICM}) {
        GpBitmap* loaded = nullptr;
        ASSERT_EQ(load(L"C:\\out\\sample.png", &loaded), Ok);
        // Straight colours keep their values; a fully transparent pixel has no colour.
        EXPECT_EQ(pixelsOf(loaded, 3, 2), kPixels);
        GdipDisposeImage(loaded);
    }
    // Saving again replaces the file.
    EXPECT_EQ(saved(bitmap, L"image/png", L"C:\\out\\sample.png"), bytes);
    GdipDisposeImage(bitmap);
}

TEST_F(GdiplusEncodersTest, HalfTransparentColoursOfAStraightBitmapSurviveSavingAndIconsExactly)
{
    // Colours that premultiplying by a low alpha would round away (0x12 at alpha 0x40 comes
    // back as 0x14).
    std::vector<uint32_t> straight{0x40123456, 0x80FEDCBA, 0x01ABCDEF, 0xFF123456};
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(2, 2, 8, PixelFormat32bppARGB, reinterpret_cast<BYTE*>(straight.data()), &bitmap),
              Ok);
    ASSERT_TRUE(saved(bitmap, L"image/png", L"C:\\out\\straight.png"));
    GpBitmap* loaded = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromFile(L"C:\\out\\straight.png", &loaded), Ok);
    EXPECT_EQ(pixelsOf(loaded, 2, 2), (std::vector<uint32_t>{0x40123456, 0x80FEDCBA, 0x01ABCDEF, 0xFF123456}));
    GdipDisposeImage(loaded);

    HICON icon = nullptr;
    ASSERT_EQ(GdipCreateHICONFromBitmap(bitmap, &icon), Ok);
    GpBitmap* back = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromHICON(icon, &back), Ok);
    EXPECT_EQ(pixelsOf(back, 2, 2), (std::vector<uint32_t>{0x40123456, 0x80FEDCBA, 0x01ABCDEF, 0xFF123456}));
    GdipDisposeImage(back);
    DestroyIcon(icon);
    GdipDisposeImage(bitmap);
}

TEST_F(GdiplusEncodersTest, ABitmapSavedAsJpegIsAJpegFileOfItsSizeAndReadsBack)
{
    GpBitmap* bitmap = sampleBitmap();
    const auto bytes = saved(bitmap, L"image/jpeg", L"C:\\out\\sample.jpg");
    ASSERT_TRUE(bytes);
    ASSERT_GE(bytes->size(), 4u);
    EXPECT_EQ((*bytes)[0], 0xFF);
    EXPECT_EQ((*bytes)[1], 0xD8);
    EXPECT_EQ((*bytes)[bytes->size() - 2], 0xFF);
    EXPECT_EQ((*bytes)[bytes->size() - 1], 0xD9);
    // The baseline frame header: precision, then height and width, big-endian.
    bool found = false;
    for (size_t i = 2; i + 8 < bytes->size() && !found; ++i) {
        if ((*bytes)[i] == 0xFF && (*bytes)[i + 1] == 0xC0) {
            found = true;
            EXPECT_EQ((*bytes)[i + 5] << 8 | (*bytes)[i + 6], 2);
            EXPECT_EQ((*bytes)[i + 7] << 8 | (*bytes)[i + 8], 3);
        }
    }
    EXPECT_TRUE(found);
    GdipDisposeImage(bitmap);

    // Read back: opaque, the colours near the ones written (JPEG is lossy; a solid picture
    // keeps its colour closely).
    GpBitmap* solid = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromScan0(16, 16, 0, PixelFormat32bppARGB, nullptr, &solid), Ok);
    GpGraphics* graphics = nullptr;
    GdipGetImageGraphicsContext(solid, &graphics);
    GdipGraphicsClear(graphics, 0xFF3080C0);
    GdipDeleteGraphics(graphics);
    ASSERT_TRUE(saved(solid, L"image/jpeg", L"C:\\out\\solid.jpg"));
    GdipDisposeImage(solid);
    GpBitmap* loaded = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromFile(L"C:\\out\\solid.jpg", &loaded), Ok);
    UINT width = 0;
    GdipGetImageWidth(loaded, &width);
    EXPECT_EQ(width, 16u);
    ARGB color = 0;
    ASSERT_EQ(GdipBitmapGetPixel(loaded, 7, 7, &color), Ok);
    EXPECT_EQ(color >> 24, 0xFFu);
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(static_cast<int>((color >> shift) & 0xFF), (0x3080C0 >> shift) & 0xFF, 4) << shift;
    GdipDisposeImage(loaded);
}

TEST_F(GdiplusEncodersTest, SavesThatCannotBeDoneFailWithoutWriting)
{
    GpBitmap* bitmap = sampleBitmap();
    const CLSID unknown{0x12345678, 0x1A04, 0x11D3, {0, 0, 0, 0, 0, 0, 0, 1}};
    EXPECT_EQ(GdipSaveImageToFile(bitmap, L"C:\\out\\unknown.png", &unknown, nullptr), UnknownImageFormat);
    EXPECT_FALSE(disk().exists(L"C:\\out\\unknown.png"));
    const auto png = encoderFor(L"image/png");
    ASSERT_TRUE(png);
    // A folder that does not exist is not created.
    EXPECT_EQ(GdipSaveImageToFile(bitmap, L"C:\\missing\\folder\\a.png", &*png, nullptr), Win32Error);
    EXPECT_FALSE(disk().exists(L"C:\\missing\\folder"));
    GdipDisposeImage(bitmap);
    EXPECT_EQ(GdipSaveImageToFile(bitmap, L"C:\\out\\gone.png", &*png, nullptr), InvalidParameter);
}

TEST_F(GdiplusEncodersTest, AnIconMadeFromABitmapHasItsPixelsAndIsTheCallersToDestroy)
{
    GpBitmap* bitmap = sampleBitmap();
    HICON icon = nullptr;
    ASSERT_EQ(GdipCreateHICONFromBitmap(bitmap, &icon), Ok);
    GdipDisposeImage(bitmap);
    GpBitmap* back = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromHICON(icon, &back), Ok);
    EXPECT_EQ(pixelsOf(back, 3, 2), kPixels);
    GdipDisposeImage(back);
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_EQ(GdipCreateBitmapFromHICON(icon, &back), InvalidParameter);
}

// The CRC of a PNG chunk: over its type and data, polynomial 0xEDB88320.
uint32_t pngCrc(const uint8_t* bytes, size_t size)
{
    uint32_t crc = 0xFFFFFFFF;
    for (size_t i = 0; i < size; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

void putBigEndian(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value >> (8 * (width - 1 - i)));
}

// The most the process has held at once, in bytes.
uint64_t peakHeld()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<uint64_t>(usage.ru_maxrss) * 1024;
}

TEST_F(GdiplusEncodersTest, APictureWhoseDataCannotFillTheSizeItsHeaderClaimsIsRefusedBeforeItsPixelsAreMade)
{
    // A 4 x 4 PNG whose header (and its CRC) says 16,384 x 16,384: its few bytes of deflate data
    // give at most some tens of kilobytes, not the 1 GiB of pixels.
    std::vector<uint8_t> png = test::solidPng(4, 4, 0xFFFF0000);
    ASSERT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    putBigEndian(png, 16, 16384, 4);
    putBigEndian(png, 20, 16384, 4);
    putBigEndian(png, 29, pngCrc(png.data() + 12, 17), 4);
    ASSERT_LT(png.size(), 100u);
    ASSERT_TRUE(disk().writeFile(L"C:\\out\\claims.png", png));

    // The same with a JPEG: its frame header says 16,384 x 16,384 over a few hundred bytes.
    std::vector<uint8_t> jpeg = solidJpeg(16, L"C:\\out\\small.jpg");
    bool framed = false;
    for (size_t i = 2; i + 8 < jpeg.size() && !framed; ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            putBigEndian(jpeg, i + 5, 16384, 2);
            putBigEndian(jpeg, i + 7, 16384, 2);
            framed = true;
        }
    }
    ASSERT_TRUE(framed);
    ASSERT_TRUE(disk().writeFile(L"C:\\out\\claims.jpg", jpeg));

    // An icon file whose one entry is that PNG.
    std::vector<uint8_t> icon{0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 32, 0};
    for (const uint32_t field : {static_cast<uint32_t>(png.size()), 22u})
        for (int i = 0; i < 4; ++i)
            icon.push_back(static_cast<uint8_t>(field >> (8 * i)));
    icon.insert(icon.end(), png.begin(), png.end());
    ASSERT_TRUE(disk().writeFile(L"C:\\out\\claims.ico", icon));

    const uint64_t before = peakHeld();
    for (const wchar_t* path : {L"C:\\out\\claims.png", L"C:\\out\\claims.jpg"}) {
        GpBitmap* bitmap = nullptr;
        EXPECT_EQ(GdipCreateBitmapFromFile(path, &bitmap), OutOfMemory) << path;
        EXPECT_EQ(bitmap, nullptr);
    }
    SetLastError(0);
    EXPECT_EQ(LoadImageW(nullptr, L"C:\\out\\claims.ico", IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE), nullptr);
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_LT(peakHeld() - before, uint64_t{64} << 20) << "the pixels the headers claim were made";

    // Pictures that compress as well as their formats allow still load: one colour over 2,048 x
    // 2,048 pixels, about a thousand pixels' bytes a byte in the PNG.
    const std::vector<uint8_t> solid = test::solidPng(2048, 2048, 0xFF3080C0);
    ASSERT_LT(solid.size(), 2048u * 2048u * 4u / 500u);
    ASSERT_TRUE(disk().writeFile(L"C:\\out\\solid.png", solid));
    solidJpeg(2048, L"C:\\out\\solid.jpg");
    for (const wchar_t* path : {L"C:\\out\\solid.png", L"C:\\out\\solid.jpg"}) {
        GpBitmap* bitmap = nullptr;
        ASSERT_EQ(GdipCreateBitmapFromFile(path, &bitmap), Ok) << path;
        UINT width = 0;
        GdipGetImageWidth(bitmap, &width);
        EXPECT_EQ(width, 2048u) << path;
        ARGB color = 0;
        GdipBitmapGetPixel(bitmap, 2047, 2047, &color);
        EXPECT_NEAR(static_cast<int>(color >> 8 & 0xFF), 0x80, 4) << path;
        GdipDisposeImage(bitmap);
    }
}

// A valid 33 KB 1-bit PNG decoded to 1 GiB, and a JPEG padded with comments passed as one with
// data enough for its 16,384 x 16,384 pixels.
TEST_F(GdiplusEncodersTest, APictureIsRefusedWhenItsDataCannotFillTheBytesItsPixelsTakeDecoded)
{
    const std::vector<uint8_t> bilevel = test::bilevelPng(16384, 16384);
    ASSERT_LT(bilevel.size(), 64u * 1024u);
    ASSERT_TRUE(disk().writeFile(L"C:\\out\\bilevel.png", bilevel));
    const std::vector<uint8_t> padded = test::paddedJpeg(solidJpeg(16, L"C:\\out\\small.jpg"), 16384, 16384, 9);
    ASSERT_GT(padded.size(), 9u * 65535u);
    ASSERT_TRUE(disk().writeFile(L"C:\\out\\padded.jpg", padded));

    const uint64_t before = peakHeld();
    for (const wchar_t* path : {L"C:\\out\\bilevel.png", L"C:\\out\\padded.jpg"}) {
        GpBitmap* bitmap = nullptr;
        EXPECT_EQ(GdipCreateBitmapFromFile(path, &bitmap), OutOfMemory) << path;
        EXPECT_EQ(bitmap, nullptr);
    }
    EXPECT_LT(peakHeld() - before, uint64_t{64} << 20) << "the pixels the headers claim were made";

    // A small picture is made whatever its data: a 1-bit picture of 1,024 x 1,024 pixels in one
    // colour compresses far past the ratio, yet takes only 4 MB.
    ASSERT_TRUE(disk().writeFile(L"C:\\out\\small-bilevel.png", test::bilevelPng(1024, 1024)));
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromFile(L"C:\\out\\small-bilevel.png", &bitmap), Ok);
    UINT width = 0;
    GdipGetImageWidth(bitmap, &width);
    EXPECT_EQ(width, 1024u);
    ARGB color = 0;
    GdipBitmapGetPixel(bitmap, 1023, 1023, &color);
    EXPECT_EQ(color, 0xFF000000u);
    GdipDisposeImage(bitmap);
}

} // namespace
