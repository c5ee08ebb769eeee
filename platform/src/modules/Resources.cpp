// Strings, icons and cursors from the resources of modules.
#include "Icon.h"
#include "ModuleTable.h"

#include "kernel/Kernel.h"

#include <atomic>
#include <cwchar>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>

using win32::modules::IconImage;
using win32::modules::ModuleTable;

namespace {

// The size of a standard icon and cursor (SM_CXICON, SM_CXCURSOR).
constexpr int kStandardSize = 32;

// Counts the IconObjects currently alive, shared ones included; iconCount reports this number.
std::atomic<size_t> liveIcons{0};

// A kernel handle object that owns an immutable image. Shared objects are recorded in SharedIcons,
// and destroy() leaves their handles open.
class IconObject : public win32::kernel::Object {
public:
    IconObject(std::shared_ptr<const IconImage> image, bool shared) : image(std::move(image)), shared(shared)
    {
        ++liveIcons;
    }
    ~IconObject() override { --liveIcons; }
    const std::shared_ptr<const IconImage> image;
    const bool shared; // owned by the system: destroying it does nothing
};

struct SharedIcons {
    std::mutex mutex;
    // Keyed by the source string ("path#id" or "system#id"), the final width and height, and the
    // cursor flag. Equal keys return the same handle.
    std::map<std::tuple<std::wstring, int, int, bool>, HICON> handles;
};

SharedIcons& sharedIcons()
{
    // Allocated once and never destroyed, so the cache stays usable during static destruction.
    static SharedIcons* icons = new SharedIcons;
    return *icons;
}

// MAKEINTRESOURCE(id) or "#id".
std::optional<UINT> resourceId(LPCWSTR name)
{
    // A small integer passed as a pointer is the id itself. Otherwise only the "#digits" form is
    // accepted, so "#12" gives 12.
    if (IS_INTRESOURCE(name))
        return static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name));
    if (name[0] != L'#')
        return std::nullopt;
    wchar_t* end = nullptr;
    const unsigned long id = std::wcstoul(name + 1, &end, 10);
    // Any characters after the digits, or a value above 16 bits, reject the name: "#12a" and
    // "#70000" both give nullopt.
    return *end || id > 0xFFFF ? std::nullopt : std::optional<UINT>(static_cast<UINT>(id));
}

IconImage scaled(const sim::ResourceFile::Image& source, int width, int height, bool cursor, std::wstring origin)
{
    IconImage image;
    // A zero width or height keeps the source's own dimension.
    image.width = width ? width : source.width;
    image.height = height ? height : source.height;
    image.cursor = cursor;
    // The hotspot scales with the image: a 16-wide source with hotspot 8 drawn 32 wide gets
    // hotspot 16. A source with zero size gets hotspot 0.
    image.hotspotX = source.width ? source.hotspotX * image.width / source.width : 0;
    image.hotspotY = source.height ? source.hotspotY * image.height / source.height : 0;
    image.pixels.resize(size_t(image.width) * image.height);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Nearest-neighbour sampling: row floor(y*sourceHeight/height), column
            // floor(x*sourceWidth/width). Halving 32 to 16 therefore takes every other pixel.
            const size_t from = size_t(y * source.height / image.height) * source.width + x * source.width / image.width;
            // A source with no pixels yields an image filled with zeros.
            image.pixels[size_t(y) * image.width + x] = source.pixels.empty() ? 0 : source.pixels[from];
        }
    }
    image.source = std::move(origin);
    return image;
}

// The system's own icons and cursors: plain squares, told apart by colour and by their source.
std::optional<sim::ResourceFile::Image> systemImage(UINT id, bool cursor)
{
    // Only these id ranges are accepted: cursors 32512–32516 and 32642–32650, icons 32512–32518.
    // Any other id has no system image.
    const bool known = cursor ? (id >= 32512 && id <= 32516) || (id >= 32642 && id <= 32650)
                              : id >= 32512 && id <= 32518;
    if (!known)
        return std::nullopt;
    // The id is multiplied by a constant in 32-bit unsigned arithmetic, the top 24 bits are kept
    // as the colour, and alpha is forced opaque, so different ids usually get different colours.
    sim::ResourceFile::Image image = sim::ResourceFile::solidImage(kStandardSize, 0xFF000000u | (id * 2654435761u >> 8));
    return image;
}

// File loads go to iconFromFile. Otherwise the id is resolved, the image is taken from the system
// set or the module's resources, default sizes are applied, the image is scaled, and it becomes
// either a new owned handle or an entry in the shared cache.
HANDLE loadImage(HINSTANCE instance, LPCWSTR name, bool cursor, int width, int height, UINT flags)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // This branch never touches the module table or the shared cache, so LR_SHARED has no effect
    // on files.
    if (flags & LR_LOADFROMFILE) {
        if (cursor) {
            SetLastError(ERROR_NOT_SUPPORTED); // cursor files are not read; icon files are
            return nullptr;
        }
        if (IS_INTRESOURCE(name)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        return win32::modules::iconFromFile(name, width, height, (flags & LR_DEFAULTSIZE) != 0);
    }
    const auto id = resourceId(name);
    if (!id) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    std::optional<sim::ResourceFile::Image> source;
    std::wstring origin;
    // This test must come before ModuleTable::find, which would treat a null handle as the
    // program. Only here can system images be reached.
    if (!instance) {
        source = systemImage(*id, cursor);
        origin = L"system#" + std::to_wstring(*id);
    } else {
        const auto module = ModuleTable::current().find(instance);
        if (!module) {
            SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
            return nullptr;
        }
        if (module->resources) {
            const auto* image = cursor ? module->resources->cursor(*id) : module->resources->icon(*id);
            if (image)
                source = *image;
        }
        // The origin is built even when no image is found. It serves as the cache key and as the
        // image's recorded source.
        origin = module->path + L"#" + std::to_wstring(*id);
    }
    if (!source) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    // LR_DEFAULTSIZE fills in only dimensions that are still 0. Without it, a 0 keeps the
    // resource's own size when scaled.
    if ((flags & LR_DEFAULTSIZE) && !width)
        width = kStandardSize;
    if ((flags & LR_DEFAULTSIZE) && !height)
        height = kStandardSize;
    auto image = std::make_shared<const IconImage>(scaled(*source, width, height, cursor, origin));
    if (!(flags & LR_SHARED))
        return win32::kernel::addHandle(std::make_shared<IconObject>(std::move(image), false));

    SharedIcons& shared = sharedIcons();
    std::lock_guard guard(shared.mutex);
    // The key holds the scaled size, so one resource loaded at 16 and at 32 gets two handles. The
    // lock is held while the handle is created, so concurrent first loads make only one.
    auto& handle = shared.handles[{origin, image->width, image->height, cursor}];
    if (!handle)
        handle = static_cast<HICON>(win32::kernel::addHandle(std::make_shared<IconObject>(std::move(image), true)));
    return handle;
}

// Shared icons stay open and still return TRUE. Owned icons have their handle closed.
BOOL destroy(HICON icon)
{
    const auto object = win32::kernel::objectAs<IconObject>(icon);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!object->shared)
        win32::kernel::closeHandle(icon);
    return TRUE;
}

} // namespace

namespace win32::modules {

// Uses the same cache as LR_SHARED loads, with the cursor flag false. A nonzero size forces a
// square; 0 keeps the image's dimensions.
HICON sharedIcon(const sim::ResourceFile::Image& image, const std::wstring& source, int size)
{
    const int width = size ? size : image.width;
    const int height = size ? size : image.height;
    SharedIcons& shared = sharedIcons();
    std::lock_guard guard(shared.mutex);
    auto& handle = shared.handles[{source, width, height, false}];
    if (!handle) {
        auto made = std::make_shared<const IconImage>(scaled(image, width, height, false, source));
        handle = static_cast<HICON>(kernel::addHandle(std::make_shared<IconObject>(std::move(made), true)));
    }
    return handle;
}

// Makes a new handle on every call and bypasses the cache, so destroy() closes it.
HICON ownedIcon(const sim::ResourceFile::Image& image, const std::wstring& source, int size)
{
    const int width = size ? size : image.width;
    const int height = size ? size : image.height;
    auto made = std::make_shared<const IconImage>(scaled(image, width, height, false, source));
    return static_cast<HICON>(kernel::addHandle(std::make_shared<IconObject>(std::move(made), false)));
}

size_t iconCount()
{
    return liveIcons;
}

// Stores a caller-built image as it is, with no scaling.
HICON addIcon(IconImage image)
{
    auto made = std::make_shared<const IconImage>(std::move(image));
    return static_cast<HICON>(kernel::addHandle(std::make_shared<IconObject>(std::move(made), false)));
}

std::shared_ptr<const IconImage> iconImage(HICON icon)
{
    const auto object = kernel::objectAs<IconObject>(icon);
    return object ? object->image : nullptr;
}

} // namespace win32::modules

int WINAPI LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size)
{
    if (!buffer || size < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The buffer is emptied first, so every failure after this point leaves an empty string when
    // size > 0.
    if (size > 0)
        buffer[0] = 0;
    const auto module = ModuleTable::current().find(instance);
    if (!module) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return 0;
    }
    if (!module->resources || !module->resources->hasStrings()) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
        return 0;
    }
    const std::wstring* text = module->resources->string(id);
    if (!text) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return 0;
    }
    // With size 0 the buffer receives a pointer to the stored string instead of a copy, and the
    // call returns the string's full length.
    if (size == 0) {
        // The string stays valid as long as the module is loaded.
        *reinterpret_cast<const wchar_t**>(buffer) = text->c_str();
        return static_cast<int>(text->size());
    }
    // A 12-character string with size 5 copies 4 characters and a terminator and returns 4.
    const size_t count = std::min(text->size(), static_cast<size_t>(size - 1));
    std::copy(text->begin(), text->begin() + static_cast<std::ptrdiff_t>(count), buffer);
    buffer[count] = 0;
    return static_cast<int>(count);
}

HICON WINAPI LoadIconW(HINSTANCE instance, LPCWSTR name)
{
    // Shared and default-sized, so repeated calls for one resource return the same 32x32 handle.
    return static_cast<HICON>(loadImage(instance, name, false, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
}

HCURSOR WINAPI LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
    return static_cast<HCURSOR>(loadImage(instance, name, true, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
}

HANDLE WINAPI LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags)
{
    if (type != IMAGE_ICON && type != IMAGE_CURSOR) {
        SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND); // the machine's resource files hold no bitmaps
        return nullptr;
    }
    // Negative sizes are rejected. Zero means the default size or the resource's own size,
    // depending on LR_DEFAULTSIZE.
    if (width < 0 || height < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return loadImage(instance, name, type == IMAGE_CURSOR, width, height, flags);
}

BOOL WINAPI DestroyIcon(HICON icon)
{
    return destroy(icon);
}

BOOL WINAPI DestroyCursor(HCURSOR cursor)
{
    return destroy(cursor);
}
