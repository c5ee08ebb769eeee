#pragma once
// The AMD driver's block for one ADL display: the driver keeps one per display it found and
// gives each display a copy, which the driver reads back for every call.
#include <cstddef>
#include <cstdint>

// The I2C speed (kHz) of large-payload transfers.
inline constexpr std::int32_t kAmdDefaultI2cSpeedKhz = 100;

struct sAMDVendorInfo {
    std::int32_t adapterIndex;
    std::int32_t displayIndex;   // ADL's logical display index
    std::int32_t displayType;
    std::int32_t readSpeedKhz;
    std::int32_t writeSpeedKhz;
    std::uint8_t edid[128];
    std::uint32_t displayPort;
    std::int32_t reserved;
};
static_assert(sizeof(sAMDVendorInfo) == 156 && offsetof(sAMDVendorInfo, edid) == 20 &&
                  offsetof(sAMDVendorInfo, displayPort) == 148,
              "the AMD block keeps its 156-byte layout");
