#pragma once
// The older store of a monitor's custom layout: the registry value "CustomGrids", REG_BINARY,
// little-endian: int32 count (cells + 1), the reference rectangle (int32 left, top, right,
// bottom of the monitor when the layout was drawn), then `count - 1` cells in that pixel space.
#include "ZoneList.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace VMK {

// The value and the sub-key of the monitor's key that holds it.
constexpr const wchar_t* kCustomGridsValue = L"CustomGrids";
constexpr const wchar_t* kCustomGridFolder = L"\\CustomGridFolder";

// The largest value read: the reference and 49 cells.
constexpr size_t kCustomGridsBytes = 804;

// The zones of a value of `size` bytes. False when the count is below 1 or claims more cells
// than the value holds (the value is the user's to write), or when the reference is narrower or
// lower than 100 pixels; true with no zones for a count of 1.
bool customGridZones(const uint8_t* value, size_t size, ZoneList& zones);

// The value for these cells drawn on `reference`: 20 + 16 x cells bytes.
std::vector<uint8_t> customGridsValue(const RECT& reference, const std::vector<RECT>& cells);

} // namespace VMK
