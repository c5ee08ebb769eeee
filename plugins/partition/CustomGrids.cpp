/*
 * Translates the CustomGrids registry value in both directions. customGridZones reads the count
 * and the reference rectangle, cuts every cell to that rectangle and turns what is left into
 * ZoneRect fractions of it. customGridsValue writes the count, the reference and the cells back in
 * the same little-endian layout. Neighbouring cells in this layout start one pixel after the
 * previous one ends, and the fraction helpers close that step so that zones meet.
 */
#include "CustomGrids.h"

#include <algorithm>

namespace VMK {

namespace {

// The count's 4 bytes plus the reference's 16.
constexpr size_t kHeaderBytes = 20;
constexpr size_t kCellBytes = 16;
constexpr int32_t kSmallestReference = 100;

int32_t int32At(const uint8_t* bytes)
{
    const uint32_t value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                           (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
    return static_cast<int32_t>(value);
}

struct PixelRect {
    int32_t left, top, right, bottom;
};

PixelRect rectAt(const uint8_t* bytes)
{
    return {int32At(bytes), int32At(bytes + 4), int32At(bytes + 8), int32At(bytes + 12)};
}

// The intersection of the two rectangles. It is empty when right <= left or bottom <= top, which
// the caller tests.
PixelRect clipped(const PixelRect& rect, const PixelRect& reference)
{
    return {std::max(rect.left, reference.left), std::max(rect.top, reference.top),
            std::min(rect.right, reference.right), std::min(rect.bottom, reference.bottom)};
}

// The start edge of a cell: 0 on the reference's edge, else one pixel in from it.
float startFraction(int32_t edge, int32_t origin, int32_t extent)
{
    // With reference left 0 and width 1000, a cell starting at 501 gives 500 / 1000 = 0.5. That is
    // the same fraction endFraction gives its left neighbour ending at 500, so the one-pixel step
    // between the cells vanishes.
    return edge == origin ? 0.0f : static_cast<float>(edge - origin - 1) / static_cast<float>(extent);
}

float endFraction(int32_t edge, int32_t origin, int32_t extent)
{
    return edge - origin == extent ? 1.0f : static_cast<float>(edge - origin) / static_cast<float>(extent);
}

void appendInt32(std::vector<uint8_t>& bytes, int32_t value)
{
    // Low byte first, matching int32At.
    const uint32_t bits = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(bits >> shift));
}

void appendRect(std::vector<uint8_t>& bytes, const RECT& rect)
{
    appendInt32(bytes, rect.left);
    appendInt32(bytes, rect.top);
    appendInt32(bytes, rect.right);
    appendInt32(bytes, rect.bottom);
}

} // namespace

bool customGridZones(const uint8_t* value, size_t size, ZoneList& zones)
{
    // zones is cleared first, so it is empty on every false return.
    zones.clear();
    if (value == nullptr || size < kHeaderBytes)
        return false;
    const int32_t count = int32At(value);
    // count is checked positive before count - 1 is widened. A count of 3 needs 20 + 16 x 2 = 52
    // bytes, and bytes after the last cell are ignored.
    if (count < 1 || kHeaderBytes + kCellBytes * static_cast<size_t>(count - 1) > size)
        return false;
    const PixelRect reference = rectAt(value + 4);
    // Widened to int64 so that right - left cannot overflow for extreme values; the INT32_MAX test
    // then lets the casts to int32 below keep the value.
    const int64_t width = int64_t{reference.right} - reference.left;
    const int64_t height = int64_t{reference.bottom} - reference.top;
    if (width < kSmallestReference || height < kSmallestReference || width > INT32_MAX || height > INT32_MAX)
        return false;
    for (int32_t cell = 1; cell < count; ++cell) {
        // The value may come from an older version or a hand: a cell is cut to the reference, and
        // one that leaves nothing is dropped, so that no zone puts windows off the monitor.
        const PixelRect rect = clipped(rectAt(value + kHeaderBytes + kCellBytes * static_cast<size_t>(cell - 1)),
                                       reference);
        if (rect.right <= rect.left || rect.bottom <= rect.top)
            continue;
        const ZoneRect zone{startFraction(rect.left, reference.left, static_cast<int32_t>(width)),
                            startFraction(rect.top, reference.top, static_cast<int32_t>(height)),
                            endFraction(rect.right, reference.left, static_cast<int32_t>(width)),
                            endFraction(rect.bottom, reference.top, static_cast<int32_t>(height))};
        // A pixel of a reference millions wide is no width in a float.
        if (zone.right > zone.left && zone.bottom > zone.top)
            zones.push_back(zone);
    }
    return true;
}

std::vector<uint8_t> customGridsValue(const RECT& reference, const std::vector<RECT>& cells)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(kHeaderBytes + kCellBytes * cells.size());
    // The count includes the reference, so two cells give 3 and a 52-byte value. Cells are written
    // as given, without clipping.
    appendInt32(bytes, static_cast<int32_t>(cells.size() + 1));
    appendRect(bytes, reference);
    for (const RECT& cell : cells)
        appendRect(bytes, cell);
    return bytes;
}

} // namespace VMK
