// GDI+ bitmaps loaded from picture files; PNG is decoded by libpng.
#include "Images.h"

#include "Sessions.h"
#include "files/Paths.h"

#include <png.h>

#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace Gdiplus {
namespace {

struct Images {
    std::mutex mutex;
    // The handle is the picture's own address.
    std::map<GpImage*, std::unique_ptr<Picture>> live;
};

Images& images()
{
    static auto* instance = new Images;
    return *instance;
}

std::optional<Picture> decodePng(const std::vector<unsigned char>& bytes)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return std::nullopt;
    // Blue, green, red, alpha bytes: 0xAARRGGBB as little-endian words.
    image.format = PNG_FORMAT_BGRA;
    Picture picture;
    picture.width = image.width;
    picture.height = image.height;
    picture.pixels.resize(static_cast<size_t>(image.width) * image.height);
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return picture;
}

} // namespace

bool withPicture(GpImage* image, const std::function<void(const Picture&)>& use)
{
    std::lock_guard lock(images().mutex);
    const auto found = images().live.find(image);
    if (found == images().live.end())
        return false;
    use(*found->second);
    return true;
}

namespace DllExports {

GpStatus WINAPI GdipCreateBitmapFromFile(const WCHAR* path, GpBitmap** bitmap)
{
    if (!path || !bitmap)
        return InvalidParameter;
    if (!sessionOpen())
        return GdiplusNotInitialized;
    DWORD error = 0;
    const auto target = win32::files::resolve(path, error);
    if (!target)
        return InvalidParameter;
    std::ifstream file(target->host, std::ios::binary);
    // GDI+ answers a file it cannot open with InvalidParameter.
    if (!file)
        return InvalidParameter;
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::optional<Picture> decoded = decodePng(bytes);
    // ... and a file it cannot decode with OutOfMemory.
    if (!decoded)
        return OutOfMemory;
    auto picture = std::make_unique<Picture>(std::move(*decoded));
    auto* handle = reinterpret_cast<GpBitmap*>(picture.get());
    std::lock_guard lock(images().mutex);
    images().live.emplace(handle, std::move(picture));
    *bitmap = handle;
    return Ok;
}

GpStatus WINAPI GdipDisposeImage(GpImage* image)
{
    std::lock_guard lock(images().mutex);
    return images().live.erase(image) == 1 ? Ok : InvalidParameter;
}

GpStatus WINAPI GdipGetImageWidth(GpImage* image, UINT* width)
{
    if (!width)
        return InvalidParameter;
    return withPicture(image, [&](const Picture& picture) { *width = picture.width; }) ? Ok : InvalidParameter;
}

GpStatus WINAPI GdipGetImageHeight(GpImage* image, UINT* height)
{
    if (!height)
        return InvalidParameter;
    return withPicture(image, [&](const Picture& picture) { *height = picture.height; }) ? Ok : InvalidParameter;
}

} // namespace DllExports
} // namespace Gdiplus
