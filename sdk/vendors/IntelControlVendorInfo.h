#pragma once
// The Intel control-library driver's block for one display output: the driver keeps one per
// display it registered and gives the display a copy, whose handles it reads back for every
// call. It stays inside the process, so the handles are kept as the handles they are.
#include "IntelControlTypes.h"

#include <cstddef>
#include <cstdint>

// An index of the block record of a type in the output's capability list; none.
inline constexpr std::int32_t kIntelControlNoBlock = -1;

struct sIntelControlVendorInfo {
    IntelControl::DeviceHandle device;
    IntelControl::OutputHandle output;
    char deviceName[50];  // the source the monitor's EDID was found on
    std::uint8_t reserved0[512];
    std::uint8_t edid[128];  // EDID base block
    std::uint8_t reserved1[2];
    std::int32_t displayPort;
    std::int32_t reserved2;
    std::int32_t lut1dIndex;
    std::int32_t matrixIndex;
    std::int32_t matrixIndexAgain;  // 0 when the output has no matrix
    std::int32_t lut3dIndex;
};

static_assert(sizeof(void*) != 4 || (sizeof(sIntelControlVendorInfo) == 724 &&
                                     offsetof(sIntelControlVendorInfo, deviceName) == 8 &&
                                     offsetof(sIntelControlVendorInfo, edid) == 570 &&
                                     offsetof(sIntelControlVendorInfo, displayPort) == 700 &&
                                     offsetof(sIntelControlVendorInfo, lut1dIndex) == 708 &&
                                     offsetof(sIntelControlVendorInfo, lut3dIndex) == 720),
              "a 32-bit build keeps the block's 724-byte layout");
