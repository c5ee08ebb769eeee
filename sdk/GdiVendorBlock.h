#pragma once
// What the generic driver knows of one of its displays; copied into the display whole.
#include <cstddef>
#include <cstdint>

struct sGdiVendorBlock {
    std::int32_t monitorNumber;   // within its adapter, from 1; also the display's handle
    char modelId[32];             // from the monitor's device id
    char serialText[32];          // the EDID's serial-number text
    char sourceDeviceName[32];    // the adapter's display device name
    std::uint8_t edid[128];
    std::int32_t vendorValue;     // 0
};

static_assert(sizeof(sGdiVendorBlock) == 232, "the generic vendor block is 232 bytes");
static_assert(offsetof(sGdiVendorBlock, edid) == 100 && offsetof(sGdiVendorBlock, vendorValue) == 228,
              "the generic vendor block keeps its offsets");
