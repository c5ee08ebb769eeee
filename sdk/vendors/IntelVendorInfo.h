#pragma once
// The Intel CUI driver's 712-byte block for one monitor: the driver keeps one per display it
// created and gives each display a copy, from which it finds the monitor again.
#include <cstddef>
#include <cstdint>

struct sIntelVendorInfo {
    std::int32_t displayNumber;      // 1, 2, ... in the order the enumeration found the monitors
    std::uint32_t enumValue;         // the server's second value for the monitor
    std::uint32_t monitorId;         // the server's id of the monitor
    char deviceName[50];             // the adapter's device name, zero-padded
    std::uint8_t reserved0[512];
    std::uint8_t edid[128];          // the EDID base block, once read
    std::uint16_t reserved1;
    std::int32_t displayPort;
    std::int32_t reserved2;
};

static_assert(sizeof(sIntelVendorInfo) == 712 && offsetof(sIntelVendorInfo, monitorId) == 8 &&
                  offsetof(sIntelVendorInfo, deviceName) == 12 && offsetof(sIntelVendorInfo, edid) == 574 &&
                  offsetof(sIntelVendorInfo, displayPort) == 704,
              "the block keeps its 712-byte layout");
