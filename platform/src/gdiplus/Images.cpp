// GDI+ bitmaps: loaded from PNG, JPEG and BMP files, made over pixels in memory or from icons, and
// turned into GDI bitmaps and icons.
#include "Images.h"

#include "Sessions.h"
#include "gdi/GdiObjects.h"
#include "gdi/PictureFiles.h"
#include "modules/Icon.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <new>

namespace Gdiplus {
namespace {

// Keeps every live GDI+ image as a Picture owned by one process-wide map keyed by the handle
// handed out, so a handle is valid exactly while its entry is in the map. addPicture inserts,
// GdipDisposeImage erases, and every reader goes through withPicture, which holds the one mutex
// for as long as its callback runs. snapshot copies pixels out under that lock, so GDI bitmaps and
// icons are built after it is released. Loading reads the whole file, picks a decoder by its first
// two bytes, and answers every failure with the status GDI+ uses rather than an exception.
struct Images {
    std::mutex mutex;
    // The handle is the picture's own address.
    std::map<GpImage*, std::unique_ptr<Picture>> live;
};

Images& images()
{
    // Created on first use and never deleted, so the map is still there for calls made while
    // static objects are being destroyed at exit.
    static auto* instance = new Images;
    return *instance;
}

// Far larger than any icon, logo or screen picture: an uncompressed 32-bit picture of 4096 x 4096
// pixels is 64 MB.
constexpr LONGLONG kLargestPictureFile = 64ll * 1024 * 1024;

using FileHandle = std::unique_ptr<void, BOOL(WINAPI*)(HANDLE)>;

// The whole file through the machine's file open, which refuses what is no file (a folder, a
// FIFO, a device); otherwise the status GDI+ answers. May throw std::bad_alloc.
GpStatus readPictureFile(const WCHAR* path, std::vector<uint8_t>& bytes)
{
    // FILE_SHARE_READ lets others keep reading the file while it is open; the handle is closed on
    // every return path.
    const FileHandle file(
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr),
        &CloseHandle);
    // GDI+ answers a file it cannot open or read with InvalidParameter...
    LARGE_INTEGER size{};
    if (file.get() == INVALID_HANDLE_VALUE || !GetFileSizeEx(file.get(), &size))
        return InvalidParameter;
    // ... and a picture it cannot hold with OutOfMemory.
    if (size.QuadPart > kLargestPictureFile)
        return OutOfMemory;
    // The size is at most 64 MB here, so neither the cast to size_t nor the one to DWORD below can
    // truncate; resize may throw std::bad_alloc, which the caller turns into OutOfMemory.
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    // An empty file skips ReadFile and hands zero bytes on to the decoders; a read that stops
    // short of the size counts as unreadable.
    if (!bytes.empty() && (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                           read != bytes.size()))
        return InvalidParameter;
    return Ok;
}

// Moves the decoded pixels into the picture's own storage; premultiplied stays false, so they are
// taken as straight ARGB.
Picture fromDecoded(win32::gdi::DecodedPicture decoded)
{
    Picture picture;
    picture.width = decoded.width;
    picture.height = decoded.height;
    picture.own = std::move(decoded.pixels);
    return picture;
}

} // namespace

// Scales each colour channel by alpha/255, rounding to nearest: for 0x80FF0000, red becomes
// (255*128+127)/255 = 128, giving 0x80800000. Opaque pixels come back unchanged and alpha 0 gives
// 0.
uint32_t premultiply(uint32_t argb)
{
    const uint32_t alpha = channel(argb, 24);
    if (alpha == 255)
        return argb;
    uint32_t result = alpha << 24;
    for (int shift : {0, 8, 16})
        result |= ((channel(argb, shift) * alpha + 127) / 255) << shift;
    return result;
}

// Inverse of premultiply, rounding to nearest and clamping at 255 for a channel above its alpha:
// 0x80800000 gives red (128*255+64)/128 = 255, back to 0x80FF0000. Alpha 0 carries no colour, so
// the result is transparent black.
uint32_t unpremultiply(uint32_t premultiplied)
{
    const uint32_t alpha = channel(premultiplied, 24);
    if (alpha == 255)
        return premultiplied;
    if (alpha == 0)
        return 0;
    uint32_t result = alpha << 24;
    for (int shift : {0, 8, 16})
        result |= std::min<uint32_t>((channel(premultiplied, shift) * 255 + alpha / 2) / alpha, 255) << shift;
    return result;
}

// The Picture goes to the heap before the lock is taken, so its address, which becomes the handle,
// stays fixed and unique for as long as the map owns it.
GpBitmap* addPicture(Picture picture)
{
    auto owned = std::make_unique<Picture>(std::move(picture));
    auto* handle = reinterpret_cast<GpBitmap*>(owned.get());
    std::lock_guard lock(images().mutex);
    images().live.emplace(handle, std::move(owned));
    return handle;
}

// The lock is held while `use` runs, so a concurrent GdipDisposeImage waits and the Picture cannot
// be freed mid-call. The mutex is not recursive, so `use` must not call withPicture, addPicture or
// GdipDisposeImage itself.
bool withPicture(GpImage* image, const std::function<void(Picture&)>& use)
{
    std::lock_guard lock(images().mutex);
    const auto found = images().live.find(image);
    if (found == images().live.end())
        return false;
    use(*found->second);
    return true;
}

// nullopt for an unknown handle; otherwise a tightly packed copy of width*height pixels, converted
// pixel by pixel only when the stored form differs from the one asked for.
std::optional<Snapshot> snapshot(GpImage* image, Alpha alpha)
{
    std::optional<Snapshot> copy;
    withPicture(image, [&](Picture& picture) {
        copy.emplace();
        copy->width = picture.width;
        copy->height = picture.height;
        copy->pixels.reserve(static_cast<size_t>(picture.width) * picture.height);
        // Rows already in the form asked for are copied whole.
        const bool asKept = picture.premultiplied == (alpha == Alpha::Premultiplied);
        for (UINT y = 0; y < picture.height; ++y) {
            if (asKept) {
                // Copied row by row because a caller's buffer may have a stride wider than the
                // row, or a negative one.
                copy->pixels.insert(copy->pixels.end(), picture.row(y), picture.row(y) + picture.width);
                continue;
            }
            for (UINT x = 0; x < picture.width; ++x)
                copy->pixels.push_back(alpha == Alpha::Straight ? picture.straightAt(x, y)
                                                                : picture.premultipliedAt(x, y));
        }
    });
    return copy;
}

namespace DllExports {

// 'BM' is decoded as BMP, 0xFF 0xD8 as JPEG, and anything else goes to the PNG decoder, whose
// failure also covers unknown formats. *bitmap is written only on success.
GpStatus WINAPI GdipCreateBitmapFromFile(const WCHAR* path, GpBitmap** bitmap)
{
    if (!path || !bitmap)
        return InvalidParameter;
    if (!sessionOpen())
        return GdiplusNotInitialized;
    // The flat API answers with a status, never an exception.
    try {
        std::vector<uint8_t> bytes;
        if (const GpStatus read = readPictureFile(path, bytes); read != Ok)
            return read;
        std::optional<win32::gdi::DecodedPicture> decoded;
        if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M')
            decoded = win32::gdi::decodeBmp(bytes);
        else if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8)
            decoded = win32::gdi::decodeJpeg(bytes);
        else
            decoded = win32::gdi::decodePng(bytes);
        // A file it cannot decode is OutOfMemory too.
        if (!decoded)
            return OutOfMemory;
        *bitmap = addPicture(fromDecoded(std::move(*decoded)));
        return Ok;
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
}

// No colour management is applied; the file loads exactly as in the plain call.
GpStatus WINAPI GdipCreateBitmapFromFileICM(const WCHAR* path, GpBitmap** bitmap)
{
    return GdipCreateBitmapFromFile(path, bitmap);
}

// With scan0 the picture reads and writes the caller's memory in place, which must outlive the
// bitmap; without it the picture owns a zeroed, fully transparent buffer of width*height pixels.
GpStatus WINAPI GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0,
                                          GpBitmap** bitmap)
{
    if (!bitmap || width <= 0 || height <= 0)
        return InvalidParameter;
    if (!sessionOpen())
        return GdiplusNotInitialized;
    if (format != PixelFormat32bppARGB && format != PixelFormat32bppPARGB)
        return NotImplemented; // the machine keeps 32-bit pictures with alpha only
    // Caps the picture at 16384 x 16384 = 268435456 pixels, multiplied in 64 bits so width*height
    // cannot overflow.
    if (static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > 16384ull * 16384ull)
        return OutOfMemory;
    Picture picture;
    picture.width = static_cast<UINT>(width);
    picture.height = static_cast<UINT>(height);
    picture.premultiplied = format == PixelFormat32bppPARGB;
    if (scan0) {
        // The rows must hold the width and stay aligned; a negative stride runs upwards.
        if (stride % 4 != 0 || static_cast<int64_t>(std::abs(int64_t{stride})) < int64_t{width} * 4)
            return InvalidParameter;
        picture.external = scan0;
        picture.stride = stride;
    } else {
        picture.own.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    }
    *bitmap = addPicture(std::move(picture));
    return Ok;
}

// Copies the icon's pixels into owned storage as straight ARGB; an icon iconImage cannot resolve
// answers InvalidParameter.
GpStatus WINAPI GdipCreateBitmapFromHICON(HICON icon, GpBitmap** bitmap)
{
    if (!bitmap)
        return InvalidParameter;
    if (!sessionOpen())
        return GdiplusNotInitialized;
    const auto image = win32::modules::iconImage(icon);
    if (!image)
        return InvalidParameter;
    Picture picture;
    picture.width = static_cast<UINT>(image->width);
    picture.height = static_cast<UINT>(image->height);
    picture.own = image->pixels;
    *bitmap = addPicture(std::move(picture));
    return Ok;
}

GpStatus WINAPI GdipCreateHICONFromBitmap(GpBitmap* bitmap, HICON* icon)
{
    if (!icon)
        return InvalidParameter;
    // Straight pixels, the form GdipCreateBitmapFromHICON takes icon pixels in.
    std::optional<Snapshot> pixels = snapshot(bitmap, Alpha::Straight);
    if (!pixels)
        return InvalidParameter;
    win32::modules::IconImage image;
    image.width = static_cast<int>(pixels->width);
    image.height = static_cast<int>(pixels->height);
    image.pixels = std::move(pixels->pixels);
    *icon = win32::modules::addIcon(std::move(image));
    return Ok;
}

// Composites the premultiplied picture over the premultiplied background: each channel, alpha
// included, is pixel + under*(255-alpha)/255, rounded and clamped at 255. Half-transparent
// 0x80800000 over opaque white gives red 128+127 = 255, green and blue 127 and alpha 255, so
// 0xFFFF7F7F.
GpStatus WINAPI GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* made, ARGB background)
{
    if (!made)
        return InvalidParameter;
    std::optional<Snapshot> pixels = snapshot(bitmap);
    if (!pixels)
        return InvalidParameter;
    // The picture over the background, premultiplied as GDI bitmaps are.
    const uint32_t under = premultiply(background);
    win32::gdi::Bitmap result;
    result.width = static_cast<LONG>(pixels->width);
    result.height = static_cast<LONG>(pixels->height);
    if (under == 0) {
        // A transparent background adds nothing to any pixel.
        result.pixels = std::move(pixels->pixels);
        *made = win32::gdi::addBitmap(std::move(result));
        return Ok;
    }
    result.pixels.reserve(pixels->pixels.size());
    for (uint32_t pixel : pixels->pixels) {
        const uint32_t alpha = channel(pixel, 24);
        uint32_t blended = 0;
        for (int shift : {0, 8, 16, 24})
            blended |= std::min<uint32_t>(channel(pixel, shift) + (channel(under, shift) * (255 - alpha) + 127) / 255,
                                          255)
                       << shift;
        result.pixels.push_back(blended);
    }
    *made = win32::gdi::addBitmap(std::move(result));
    return Ok;
}

// Answers the stored pixel in straight form; a coordinate outside the picture or an unknown handle
// leaves *color untouched and answers InvalidParameter.
GpStatus WINAPI GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, ARGB* color)
{
    if (!color)
        return InvalidParameter;
    GpStatus status = InvalidParameter;
    withPicture(bitmap, [&](Picture& picture) {
        if (x < 0 || y < 0 || static_cast<UINT>(x) >= picture.width || static_cast<UINT>(y) >= picture.height)
            return;
        *color = picture.straightAt(static_cast<UINT>(x), static_cast<UINT>(y));
        status = Ok;
    });
    return status;
}

// Erasing the entry frees the Picture, so a second dispose of the same handle answers
// InvalidParameter. Memory given to GdipCreateBitmapFromScan0 is not freed, only no longer
// referenced.
GpStatus WINAPI GdipDisposeImage(GpImage* image)
{
    std::lock_guard lock(images().mutex);
    return images().live.erase(image) == 1 ? Ok : InvalidParameter;
}

// An unknown handle answers InvalidParameter and leaves *width unwritten; the height query below
// works the same way.
GpStatus WINAPI GdipGetImageWidth(GpImage* image, UINT* width)
{
    if (!width)
        return InvalidParameter;
    return withPicture(image, [&](Picture& picture) { *width = picture.width; }) ? Ok : InvalidParameter;
}

GpStatus WINAPI GdipGetImageHeight(GpImage* image, UINT* height)
{
    if (!height)
        return InvalidParameter;
    return withPicture(image, [&](Picture& picture) { *height = picture.height; }) ? Ok : InvalidParameter;
}

} // namespace DllExports
} // namespace Gdiplus
