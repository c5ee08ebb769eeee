#pragma once
// How the display system keys its displays: the driver family in the high half, the port the
// driver numbered the display by in the low half, so that the map runs by family, then port.
#include <cstdint>

// The driver family of a display (CDriver::GetDriverType, IDisplay::GetDriverType).
enum DriverType : std::int32_t {
    kDriverIntelCui = 1,
    kDriverAmd = 2,
    kDriverNvidia = 4,
    kDriverUsbI2cBridge = 8,
    kDriverGeneric = 16,
    kDriverIntelControlLibrary = 32,
};

// A display's port: card number from 1 plus 0x10000 times the monitor number from 1.
constexpr std::uint32_t MakeDisplayPort(std::uint32_t card, std::uint32_t monitor)
{
    return card + 0x10000u * monitor;
}

using DisplayKey = std::uint64_t;

constexpr DisplayKey MakeDisplayKey(std::uint32_t port, std::int32_t driverType)
{
    return (static_cast<DisplayKey>(static_cast<std::uint32_t>(driverType)) << 32) | port;
}
