#pragma once
// The record in which a DDC back end describes the driver that serves a display. Its layout is
// fixed (100 bytes, little-endian), as callers pass it between components by address.
#include <windows.h>

#include <cstddef>
#include <cstdint>

// Values of sDriverInfo::ApiCode: the interface the driver talks to the monitors through.
enum DriverApiCode : std::int32_t {
    kApiMonitorConfiguration = 3,  // the Windows monitor-configuration API
    kApiUsbI2cBridge = 5,
    kApiIntelCui = 6,
    kApiNvidia = 10,
    kApiAmdOrGeneric = 11,
    kApiIntelControlLibrary = 12,
};

// sDriverInfo::DriverCaps of the drivers that fill it.
enum DriverCapsMask : std::uint32_t {
    // The driver offers a hardware I2C path.
    kDriverCapsHardwareI2c = 0x00100000,
    kDriverCapsMonitorConfiguration = 0x00000623,
    kDriverCapsUsbI2cBridge = 0x0005C60B,
    kDriverCapsIntelCui = 0x00E80423,
    kDriverCapsNvidiaDdc = 0x0000C62B,
    kDriverCapsNvidiaColour = 0x00E80020,
    kDriverCapsNvidiaCombined = 0x00E8C62B,
    kDriverCapsAmdDdc = 0x0011C62B,
    kDriverCapsAmdColour = 0x0FE80020,
    kDriverCapsAmdCombined = 0x0FF9C62B,
    kDriverCapsIntelControlLibrary = 0x1CE80423,
};

struct sDriverInfo {
    // Set by the caller before asking.
    std::int32_t version;
    // Zero-terminated 8-bit text.
    char apiName[32];
    // DriverApiCode.
    std::int32_t ApiCode;
    // What the driver can do (bit mask).
    std::uint32_t DriverCaps;
    std::uint8_t reserved[56];
};

static_assert(sizeof(sDriverInfo) == 100, "sDriverInfo is a 100-byte record");
static_assert(offsetof(sDriverInfo, apiName) == 4 && offsetof(sDriverInfo, ApiCode) == 36 &&
                  offsetof(sDriverInfo, DriverCaps) == 40 && offsetof(sDriverInfo, reserved) == 44,
              "sDriverInfo keeps its field offsets");
