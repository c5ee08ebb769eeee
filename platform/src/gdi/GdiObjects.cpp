#include "GdiObjects.h"

#include <mutex>
#include <unordered_map>

namespace win32::gdi {
namespace {

struct BitmapEntry {
    Bitmap bitmap;
    // The memory device context it is selected into.
    HDC selectedInto = nullptr;
};

struct Table {
    std::mutex mutex;
    std::unordered_map<uintptr_t, DeviceContext> contexts;
    std::unordered_map<uintptr_t, BitmapEntry> bitmaps;
    // GDI handles have a range of their own, below 2^31 like every handle.
    uintptr_t nextHandle = 0x01A10004;
    uintptr_t stock = 0;
};

Table& table()
{
    static auto* instance = new Table;
    return *instance;
}

// With the lock held.
uintptr_t newHandleLocked(Table& objects)
{
    const uintptr_t handle = objects.nextHandle;
    objects.nextHandle += 4;
    return handle;
}

uintptr_t stockLocked(Table& objects)
{
    if (objects.stock == 0) {
        objects.stock = newHandleLocked(objects);
        objects.bitmaps[objects.stock].bitmap = Bitmap{1, 1, 1, {0}};
    }
    return objects.stock;
}

uintptr_t value(const void* handle)
{
    return reinterpret_cast<uintptr_t>(handle);
}

} // namespace

HDC addDeviceContext(DeviceContext context)
{
    Table& objects = table();
    std::lock_guard lock(objects.mutex);
    const uintptr_t handle = newHandleLocked(objects);
    if (context.kind == DcKind::Memory)
        context.bitmap = reinterpret_cast<HBITMAP>(stockLocked(objects));
    objects.contexts[handle] = std::move(context);
    return reinterpret_cast<HDC>(handle);
}

std::optional<DeviceContext> deviceContext(HDC dc)
{
    Table& objects = table();
    std::lock_guard lock(objects.mutex);
    const auto found = objects.contexts.find(value(dc));
    if (found == objects.contexts.end())
        return std::nullopt;
    return found->second;
}

bool removeDeviceContext(HDC dc, DcKind kind)
{
    Table& objects = table();
    std::lock_guard lock(objects.mutex);
    const auto found = objects.contexts.find(value(dc));
    if (found == objects.contexts.end() || found->second.kind != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    const auto bitmap = objects.bitmaps.find(value(found->second.bitmap));
    if (bitmap != objects.bitmaps.end() && bitmap->first != objects.stock)
        bitmap->second.selectedInto = nullptr;
    objects.contexts.erase(found);
    return true;
}

HBITMAP addBitmap(Bitmap bitmap)
{
    Table& objects = table();
    std::lock_guard lock(objects.mutex);
    const uintptr_t handle = newHandleLocked(objects);
    objects.bitmaps[handle].bitmap = std::move(bitmap);
    return reinterpret_cast<HBITMAP>(handle);
}

HBITMAP stockBitmap()
{
    Table& objects = table();
    std::lock_guard lock(objects.mutex);
    return reinterpret_cast<HBITMAP>(stockLocked(objects));
}

HGDIOBJ selectBitmap(HDC dc, HBITMAP bitmap)
{
    Table& objects = table();
    std::lock_guard lock(objects.mutex);
    const auto context = objects.contexts.find(value(dc));
    const auto entry = objects.bitmaps.find(value(bitmap));
    if (context == objects.contexts.end() || entry == objects.bitmaps.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (context->second.kind != DcKind::Memory) {
        // Only memory device contexts hold bitmaps.
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool stock = entry->first == objects.stock;
    if (!stock && entry->second.selectedInto != nullptr && entry->second.selectedInto != dc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const HBITMAP previous = context->second.bitmap;
    const auto previousEntry = objects.bitmaps.find(value(previous));
    if (previousEntry != objects.bitmaps.end() && previousEntry->first != objects.stock)
        previousEntry->second.selectedInto = nullptr;
    if (!stock)
        entry->second.selectedInto = dc;
    context->second.bitmap = bitmap;
    return previous;
}

bool deleteObject(HGDIOBJ object)
{
    Table& objects = table();
    std::lock_guard lock(objects.mutex);
    const auto entry = objects.bitmaps.find(value(object));
    if (entry == objects.bitmaps.end() || entry->first == objects.stock || entry->second.selectedInto != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    objects.bitmaps.erase(entry);
    return true;
}

bool withSelectedBitmap(HDC dc, const std::function<void(Bitmap&)>& use)
{
    Table& objects = table();
    std::lock_guard lock(objects.mutex);
    const auto context = objects.contexts.find(value(dc));
    if (context == objects.contexts.end() || context->second.kind != DcKind::Memory)
        return false;
    const auto entry = objects.bitmaps.find(value(context->second.bitmap));
    if (entry == objects.bitmaps.end())
        return false;
    use(entry->second.bitmap);
    return true;
}

DWORD objectCount()
{
    Table& objects = table();
    std::lock_guard lock(objects.mutex);
    const size_t stock = objects.stock != 0 ? 1 : 0;
    return static_cast<DWORD>(objects.contexts.size() + objects.bitmaps.size() - stock);
}

} // namespace win32::gdi
