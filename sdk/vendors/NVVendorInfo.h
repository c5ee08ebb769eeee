#pragma once
// The NVIDIA driver's block for one GPU output: the driver keeps one per output it found and
// gives each display a copy, which the driver reads back for every transfer. It stays inside the
// process, so the GPU handle is kept as the handle it is.
#include "NvApiTypes.h"

#include <cstddef>
#include <cstdint>

// The I2C speed (kHz) of transfers on the version-1 path until the driver is told otherwise.
inline constexpr std::uint32_t kNvDefaultI2cSpeedKhz = 27;

struct sNVVendorInfo {
    std::int32_t reserved0;
    NvApi::PhysicalGpuHandle gpu;
    std::uint32_t outputMask;        // 1 << output number
    NvApi::EdidV3 edid;              // as the EDID query returned it
    std::uint32_t readSpeedKhz;      // version-1 path
    std::uint32_t writeSpeedKhz;     // version-1 path
    std::int32_t reserved1;
    char outputName[64];             // only in the driver's own map
    std::uint32_t displayPort;       // in the display's copy
    std::int32_t useI2cV1;           // 0: the display's version-3 record; 1: a version-1 record
    std::int32_t reserved2;
};

static_assert(sizeof(void*) != 4 || (sizeof(sNVVendorInfo) == 372 && offsetof(sNVVendorInfo, edid) == 12 &&
                                     offsetof(sNVVendorInfo, readSpeedKhz) == 284 &&
                                     offsetof(sNVVendorInfo, outputName) == 296 &&
                                     offsetof(sNVVendorInfo, displayPort) == 360 &&
                                     offsetof(sNVVendorInfo, useI2cV1) == 364),
              "a 32-bit build keeps the block's 372-byte layout");
