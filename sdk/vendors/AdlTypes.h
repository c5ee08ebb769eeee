#pragma once
// The AMD Display Library's records as the program uses them, declared from AMD's public ADL
// documentation. Their layouts are ADL's own; the sizes are those of a 32-bit process where a
// pointer is part of the record.
#include <cstddef>
#include <cstdint>

namespace Adl {

inline constexpr int kOk = 0;
// The display record's info value: the display is mapped to a desktop.
inline constexpr int kDisplayInfoMapped = 0x2;
// The display map's value bits.
inline constexpr int kMapValueExtended = 0x4;
inline constexpr int kMapValueClone = 0x8;
inline constexpr int kMapMaskAll = 0xF;
inline constexpr int kI2cActionRead = 1;
inline constexpr int kI2cActionWrite = 2;
// ADL's "not supported" error.
inline constexpr int kErrorNotSupported = -8;

// Colour types of the colour calls, and the capability bits ADL_Display_ColorCaps_Get reports.
inline constexpr int kColorSaturation = 1 << 2;
inline constexpr int kColorHue = 1 << 3;
// Where the display's colour temperature comes from: the monitor's EDID or the user's own
// settings (ADL_DISPLAY_COLOR_TEMPERATURE_SOURCE_EDID and _USER).
inline constexpr int kColorTemperatureSourceEdid = 1 << 5;
inline constexpr int kColorTemperatureSourceUser = 1 << 6;
// The gamut reference: the gamut of the source (the content) rather than of the destination.
inline constexpr int kGamutReferenceSource = 1 << 0;
// A regamma record's feature word: the ramp in the record is to be used.
inline constexpr int kRegammaUseRamp = 1 << 4;

// A display's regamma: the feature word, the red, green and blue ramps of 256 16-bit entries,
// then the coefficient area, which the ramp form leaves zero.
struct Regamma {
    std::int32_t feature;
    std::uint16_t ramp[3][256];
    std::uint8_t coefficients[44];
};
static_assert(sizeof(Regamma) == 1584 && offsetof(Regamma, ramp) == 4);

// The same in its R1 form, whose coefficient area is larger.
struct RegammaR1 {
    std::int32_t feature;
    std::uint16_t ramp[3][256];
    std::uint8_t coefficients[60];
};
static_assert(sizeof(RegammaR1) == 1600 && offsetof(RegammaR1, ramp) == 4);

struct AdapterInfo {
    std::int32_t size;
    std::int32_t adapterIndex;
    char udid[256];
    std::int32_t busNumber;
    std::int32_t deviceNumber;
    std::int32_t functionNumber;
    std::int32_t vendorId;
    char adapterName[256];
    char displayName[256];
    std::int32_t present;
    std::int32_t exist;
    char driverPath[256];
    char driverPathExt[256];
    char pnpString[256];
    std::int32_t osDisplayIndex;
};
static_assert(sizeof(AdapterInfo) == 1572);

struct DisplayId {
    std::int32_t logicalIndex;
    std::int32_t physicalIndex;
    std::int32_t logicalAdapterIndex;
    std::int32_t physicalAdapterIndex;
};

struct DisplayInfo {
    DisplayId displayId;
    std::int32_t controllerIndex;
    char displayName[256];
    char manufacturerName[256];
    std::int32_t displayType;
    std::int32_t outputType;
    std::int32_t connector;
    std::int32_t infoMask;
    std::int32_t infoValue;
};
static_assert(sizeof(DisplayInfo) == 552);

struct EdidData {
    std::int32_t size;
    std::int32_t flag;
    std::int32_t edidSize;
    std::int32_t blockIndex;
    std::uint8_t data[256];
    std::int32_t reserved[4];
};
static_assert(sizeof(EdidData) == 288);

struct Mode {
    std::int32_t adapterIndex;
    DisplayId displayId;
    std::int32_t xPos;
    std::int32_t yPos;
    std::int32_t xRes;
    std::int32_t yRes;
    std::int32_t colourDepth;
    float refreshRate;
    std::int32_t orientation;
    std::int32_t modeFlag;
    std::int32_t modeMask;
    std::int32_t modeValue;
};

struct DisplayMap {
    std::int32_t mapIndex;
    Mode mode;
    std::int32_t targetCount;
    std::int32_t firstTargetIndex;
    std::int32_t mapMask;
    std::int32_t mapValue;
};
static_assert(sizeof(DisplayMap) == 80);

struct DisplayTarget {
    DisplayId displayId;
    std::int32_t mapIndex;
    std::int32_t targetMask;
    std::int32_t targetValue;
};
static_assert(sizeof(DisplayTarget) == 28);

struct I2cLargePayload {
    std::int32_t size;
    std::int32_t line;
    std::int32_t address;
    std::int32_t offset;
    std::int32_t action;
    std::int32_t speed;
    std::int32_t flags;
    std::int32_t dataSize;
    char* buffer;
};
static_assert(sizeof(void*) != 4 || sizeof(I2cLargePayload) == 36);

} // namespace Adl
