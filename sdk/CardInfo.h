#pragma once
// A graphics card as a driver found it; a driver's card list holds one per card.
#include <cstdint>

struct sCardInfo {
    std::int32_t PciID;
    std::int32_t ChipID;
    std::int32_t SubID;
    std::int32_t FuncNo;
    std::int32_t BaseAddress;
    std::int32_t IOBase;
    std::int32_t Flags;
    // The number of cards the driver found; filled on every query.
    std::int32_t cardCount;
};

static_assert(sizeof(sCardInfo) == 32, "sCardInfo is a 32-byte record of eight int32 values");
