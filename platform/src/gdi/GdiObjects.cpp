/*
 * Keeps the process's device contexts, bitmaps, pens, brushes and fonts in one process-wide table,
 * each kind in its own map, all keyed by handle values from one shared counter and guarded by a
 * single mutex. Each public function takes that lock and then works through the helpers named
 * "Locked", which assume it is already held. Every new context starts with the stock black pen,
 * white brush and system font, and a memory context also starts with the 1 x 1 stock bitmap, so
 * selectObject always has a previous object to answer. Selection ties both sides together: a
 * bitmap records the one context that holds it, and deleteObject refuses anything a context still
 * uses. withCanvas copies a context out, then draws either into its bitmap under the lock or into
 * its window's surface.
 */
#include "GdiObjects.h"

#include <sim/WindowSurfaces.h>

#include <map>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace win32::gdi {
namespace {

// The stock bitmap's entry never gets selectedInto set, because selectObject and
// removeDeviceContext skip it, so it can sit in many memory contexts at once.
struct BitmapEntry {
    Bitmap bitmap;
    // The memory device context it is selected into.
    HDC selectedInto = nullptr;
};

struct Table {
    std::mutex mutex;
    std::unordered_map<uintptr_t, DeviceContext> contexts;
    std::unordered_map<uintptr_t, BitmapEntry> bitmaps;
    std::unordered_map<uintptr_t, Pen> pens;
    std::unordered_map<uintptr_t, Brush> brushes;
    std::unordered_map<uintptr_t, Font> fonts;
    // GDI handles have a range of their own, below 2^31 like every handle.
    uintptr_t nextHandle = 0x01A10004;
    // Handle of the shared 1 x 1 bitmap, or 0 until it is first needed; handles start at
    // 0x01A10004, so 0 never names an object.
    uintptr_t stock = 0;
    // GetStockObject's objects by index, made on first use; never deleted.
    std::map<int, uintptr_t> stockObjects;
};

Table& table()
{
    // Allocated once and never destroyed, so the table stays usable even when called during static
    // destruction.
    static auto* instance = new Table;
    return *instance;
}

// With the lock held.
uintptr_t newHandleLocked(Table& objects)
{
    // Handles step by 4 (0x01A10004, then 0x01A10008) from one counter shared by all kinds, so a
    // handle lives in at most one map; selectObject's order of lookups depends on that.
    const uintptr_t handle = objects.nextHandle;
    objects.nextHandle += 4;
    return handle;
}

uintptr_t stockLocked(Table& objects)
{
    if (objects.stock == 0) {
        objects.stock = newHandleLocked(objects);
        // Width 1, height 1, 1 bit per pixel, one zero word: because it is not 32-bit, withCanvas
        // draws nothing into a memory context that still holds it.
        objects.bitmaps[objects.stock].bitmap = Bitmap{1, 1, 1, {0}};
    }
    return objects.stock;
}

// The stock object of this index, made on first use; 0 for an index that names none.
uintptr_t stockObjectLocked(Table& objects, int index)
{
    // Each stock index is made once and then answered from this cache, so repeated calls return
    // the same handle.
    const auto found = objects.stockObjects.find(index);
    if (found != objects.stockObjects.end())
        return found->second;
    uintptr_t handle = 0;
    auto add = [&](auto& map, auto value) {
        handle = newHandleLocked(objects);
        map[handle] = value;
    };
    switch (index) {
    case WHITE_BRUSH:
        add(objects.brushes, Brush{false, RGB(255, 255, 255)});
        break;
    case LTGRAY_BRUSH:
        add(objects.brushes, Brush{false, RGB(192, 192, 192)});
        break;
    case GRAY_BRUSH:
        add(objects.brushes, Brush{false, RGB(128, 128, 128)});
        break;
    case DKGRAY_BRUSH:
        add(objects.brushes, Brush{false, RGB(64, 64, 64)});
        break;
    case BLACK_BRUSH:
        add(objects.brushes, Brush{false, RGB(0, 0, 0)});
        break;
    case NULL_BRUSH:
        add(objects.brushes, Brush{true, 0});
        break;
    case WHITE_PEN:
        add(objects.pens, Pen{PS_SOLID, 1, RGB(255, 255, 255)});
        break;
    case BLACK_PEN:
        add(objects.pens, Pen{PS_SOLID, 1, RGB(0, 0, 0)});
        break;
    case NULL_PEN:
        add(objects.pens, Pen{PS_NULL, 1, 0});
        break;
    case SYSTEM_FONT:
        add(objects.fonts, Font{16});
        break;
    case DEFAULT_GUI_FONT:
        add(objects.fonts, Font{13});
        break;
    default:
        // An unknown index is neither cached nor given a handle, so the counter does not move.
        return 0;
    }
    objects.stockObjects[index] = handle;
    return handle;
}

// A linear scan over the cached stock objects, which are at most eleven.
bool isStockLocked(const Table& objects, uintptr_t handle)
{
    if (handle == objects.stock)
        return true;
    for (const auto& [index, stock] : objects.stockObjects)
        if (stock == handle)
            return true;
    return false;
}

uintptr_t value(const void* handle)
{
    return reinterpret_cast<uintptr_t>(handle);
}

template <class Handle>
Handle as(uintptr_t handle)
{
    return reinterpret_cast<Handle>(handle);
}

} // namespace

HDC addDeviceContext(DeviceContext context)
{
    Table& objects = table();
    std::lock_guard lock(objects.mutex);
    const uintptr_t handle = newHandleLocked(objects);
    if (context.kind == DcKind::Memory)
        context.bitmap = as<HBITMAP>(stockLocked(objects));
    // The first context created also creates these three stock objects.
    context.pen = as<HPEN>(stockObjectLocked(objects, BLACK_PEN));
    context.brush = as<HBRUSH>(stockObjectLocked(objects, WHITE_BRUSH));
    context.font = as<HFONT>(stockObjectLocked(objects, SYSTEM_FONT));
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
    // Clearing selectedInto lets the bitmap be selected into another context or deleted once this
    // one is gone.
    if (bitmap != objects.bitmaps.end() && bitmap->first != objects.stock)
        bitmap->second.selectedInto = nullptr;
    objects.contexts.erase(found);
    return true;
}

bool changeDeviceContext(HDC dc, const std::function<void(DeviceContext&)>& change)
{
    Table& objects = table();
    std::lock_guard lock(objects.mutex);
    const auto found = objects.contexts.find(value(dc));
    if (found == objects.contexts.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    // Runs under the table's lock; std::mutex is not recursive, so a change that calls back into
    // these functions would deadlock.
    change(found->second);
    return true;
}

HBITMAP addBitmap(Bitmap bitmap)
{
    Table& objects = table();
    std::lock_guard lock(objects.mutex);
    const uintptr_t handle = newHandleLocked(objects);
    objects.bitmaps[handle].bitmap = std::move(bitmap);
    return as<HBITMAP>(handle);
}

HBITMAP stockBitmap()
{
    Table& objects = table();
    std::lock_guard lock(objects.mutex);
    return as<HBITMAP>(stockLocked(objects));
}

HPEN addPen(Pen pen)
{
    Table& objects = table();
    std::lock_guard lock(objects.mutex);
    const uintptr_t handle = newHandleLocked(objects);
    objects.pens[handle] = pen;
    return as<HPEN>(handle);
}

HBRUSH addBrush(Brush brush)
{
    Table& objects = table();
    std::lock_guard lock(objects.mutex);
    const uintptr_t handle = newHandleLocked(objects);
    objects.brushes[handle] = brush;
    return as<HBRUSH>(handle);
}

HGDIOBJ stockObject(int index)
{
    Table& objects = table();
    std::lock_guard lock(objects.mutex);
    return as<HGDIOBJ>(stockObjectLocked(objects, index));
}

HGDIOBJ selectObject(HDC dc, HGDIOBJ object)
{
    Table& objects = table();
    std::lock_guard lock(objects.mutex);
    const auto context = objects.contexts.find(value(dc));
    if (context == objects.contexts.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    DeviceContext& target = context->second;
    const uintptr_t handle = value(object);
    // Pens, brushes and fonts are checked first; a handle in none of those maps must be a bitmap,
    // or the call fails.
    if (objects.pens.contains(handle))
        return std::exchange(target.pen, as<HPEN>(handle));
    if (objects.brushes.contains(handle))
        return std::exchange(target.brush, as<HBRUSH>(handle));
    if (objects.fonts.contains(handle))
        return std::exchange(target.font, as<HFONT>(handle));
    const auto entry = objects.bitmaps.find(handle);
    if (entry == objects.bitmaps.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (target.kind != DcKind::Memory) {
        // Only memory device contexts hold bitmaps.
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const bool stock = entry->first == objects.stock;
    // A bitmap held by another context is refused, but selecting it again into the same dc passes
    // this check.
    if (!stock && entry->second.selectedInto != nullptr && entry->second.selectedInto != dc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const HBITMAP previous = target.bitmap;
    const auto previousEntry = objects.bitmaps.find(value(previous));
    // The old bitmap is released before the new one is marked: when the same bitmap is selected
    // again, previous equals handle, so selectedInto is cleared and then set back to dc.
    if (previousEntry != objects.bitmaps.end() && previousEntry->first != objects.stock)
        previousEntry->second.selectedInto = nullptr;
    if (!stock)
        entry->second.selectedInto = dc;
    target.bitmap = as<HBITMAP>(handle);
    // For a fresh memory context this answers the stock bitmap, which a caller can select back
    // before deleting its own bitmap.
    return previous;
}

bool deleteObject(HGDIOBJ object)
{
    Table& objects = table();
    std::lock_guard lock(objects.mutex);
    const uintptr_t handle = value(object);
    // Unlike the stock pens, brushes and fonts, the stock bitmap gives an error when deleted.
    if (handle == objects.stock) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // Deleting a stock pen, brush or font does nothing, and is no error.
    if (isStockLocked(objects, handle))
        return true;
    // Takes a pointer to a DeviceContext member and scans every context for this handle in that
    // slot.
    auto selected = [&](auto member) {
        for (const auto& [dc, context] : objects.contexts)
            if (value(context.*member) == handle)
                return true;
        return false;
    };
    if (objects.pens.contains(handle) || objects.brushes.contains(handle) || objects.fonts.contains(handle)) {
        // An object still selected into a device context stays.
        if (selected(&DeviceContext::pen) || selected(&DeviceContext::brush) || selected(&DeviceContext::font)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        // The handle is in only one of these maps, so erasing from all three removes just that
        // object.
        objects.pens.erase(handle);
        objects.brushes.erase(handle);
        objects.fonts.erase(handle);
        return true;
    }
    const auto entry = objects.bitmaps.find(handle);
    // An unknown handle and a bitmap still selected into a memory context both fail with the same
    // error.
    if (entry == objects.bitmaps.end() || entry->second.selectedInto != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    objects.bitmaps.erase(entry);
    return true;
}

std::optional<Brush> brush(HBRUSH handle)
{
    Table& objects = table();
    std::lock_guard lock(objects.mutex);
    const auto found = objects.brushes.find(value(handle));
    if (found == objects.brushes.end())
        return std::nullopt;
    return found->second;
}

std::optional<Tools> tools(HDC dc)
{
    Table& objects = table();
    std::lock_guard lock(objects.mutex);
    const auto context = objects.contexts.find(value(dc));
    if (context == objects.contexts.end())
        return std::nullopt;
    const DeviceContext& from = context->second;
    Tools tools;
    // A selected object cannot be deleted, so each is found.
    tools.pen = objects.pens.at(value(from.pen));
    tools.nullPen = tools.pen.style == PS_NULL;
    tools.brush = objects.brushes.at(value(from.brush));
    tools.font = objects.fonts.at(value(from.font));
    tools.textColor = from.textColor;
    tools.backgroundColor = from.backgroundColor;
    tools.backgroundMode = from.backgroundMode;
    return tools;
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

bool withCanvas(HDC dc, const std::function<void(const Canvas&)>& draw)
{
    // The context is copied and the lock is released here; the memory path takes the lock again
    // inside withSelectedBitmap and keeps it while draw runs.
    const std::optional<DeviceContext> context = deviceContext(dc);
    if (!context) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    auto clipped = [&](Canvas& canvas) {
        // The clip starts as the whole canvas and is narrowed to the context's clip when it has
        // one, for example BeginPaint's area.
        canvas.clip = RECT{0, 0, canvas.width, canvas.height};
        if (context->clip)
            IntersectRect(&canvas.clip, &canvas.clip, &*context->clip);
    };
    if (context->kind == DcKind::Memory) {
        withSelectedBitmap(dc, [&](Bitmap& bitmap) {
            // A 1-bit bitmap, such as the stock one, is skipped without drawing, and the call
            // still returns true.
            if (bitmap.bitsPerPixel != 32)
                return;
            Canvas canvas{bitmap.width, bitmap.height, bitmap.pixels.data(), false, {}};
            clipped(canvas);
            draw(canvas);
        });
        return true;
    }
    RECT client{};
    // Display contexts, windowless contexts and windows whose client rectangle cannot be read
    // reach this point and return true without drawing.
    if (context->kind != DcKind::Window || !context->window || !GetClientRect(context->window, &client))
        return true; // the screen keeps nothing of what is drawn on it
    // The window handle, cut to 32 bits, is the key of the window's surface.
    const auto handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(context->window));
    sim::Machine::current().component<sim::WindowSurfaces>().draw(
        handle, client.right, client.bottom, GetTickCount64(), [&](sim::WindowSurface& surface) {
            Canvas canvas{surface.width, surface.height, surface.pixels.data(), true, {}};
            clipped(canvas);
            draw(canvas);
        });
    return true;
}

DWORD objectCount()
{
    Table& objects = table();
    std::lock_guard lock(objects.mutex);
    // Example: after one memory context is created, the stock bitmap plus the three stock objects
    // give 4, while all holds 1 context + 1 bitmap + 1 pen + 1 brush + 1 font = 5, so the result
    // is 1.
    const size_t stock = (objects.stock != 0 ? 1 : 0) + objects.stockObjects.size();
    const size_t all = objects.contexts.size() + objects.bitmaps.size() + objects.pens.size() +
                       objects.brushes.size() + objects.fonts.size();
    return static_cast<DWORD>(all - stock);
}

} // namespace win32::gdi
