#pragma once
// The records the simulated AMD Display Library (ADL) exchanges with its callers, laid out as
// AMD's public ADL documentation defines them (written here from that documentation).
#include <cstddef>
#include <cstdint>

namespace sim::adl {

inline constexpr int kOk = 0;
inline constexpr int kError = -1;
inline constexpr int kNotInitialized = -2;
inline constexpr int kInvalidParameter = -3;
inline constexpr int kInvalidAdapterIndex = -5;
inline constexpr int kInvalidDisplayIndex = -6;
inline constexpr int kNotSupported = -8;
inline constexpr int kNullPointer = -9;

// A display record's info value: the display is mapped to a desktop.
inline constexpr int kDisplayMapped = 0x2;
// A display map's value: the map is cloned (several targets) or extended.
inline constexpr int kMapValueClone = 0x8;
inline constexpr int kMapValueExtended = 0x4;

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
static_assert(sizeof(DisplayId) == 16);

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
static_assert(sizeof(Mode) == 60);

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

// The large-payload I2C request; 36 bytes in a 32-bit process.
struct I2cLargePayload {
    std::int32_t size;
    std::int32_t line;
    std::int32_t address;
    std::int32_t offset;
    std::int32_t action;  // 1 read, 2 write
    std::int32_t speed;
    std::int32_t flags;
    std::int32_t dataSize;
    char* buffer;
};
static_assert(sizeof(void*) != 4 || sizeof(I2cLargePayload) == 36);

inline constexpr int kI2cActionRead = 1;
inline constexpr int kI2cActionWrite = 2;

using MallocCallback = void* (*)(int);

// Colour types and the colour capabilities of a display.
inline constexpr int kColorBrightness = 1 << 0;
inline constexpr int kColorContrast = 1 << 1;
inline constexpr int kColorSaturation = 1 << 2;
inline constexpr int kColorHue = 1 << 3;
inline constexpr int kColorTemperature = 1 << 4;
// The sources of a display's colour temperature: its EDID, or the user's settings.
inline constexpr int kTemperatureSourceEdid = 1 << 5;
inline constexpr int kTemperatureSourceUser = 1 << 6;
// A regamma record's feature word: use the record's ramp.
inline constexpr int kRegammaUseRamp = 1 << 4;

// A gamut: feature bits, predefined gamut and white point, then the custom white point and
// the red, green and blue coordinates, in 1/10000.
struct GamutData {
    std::int32_t feature;
    std::int32_t predefinedGamut;
    std::int32_t predefinedWhitePoint;
    std::int32_t whiteX, whiteY;
    std::int32_t redX, redY;
    std::int32_t greenX, greenY;
    std::int32_t blueX, blueY;
};
static_assert(sizeof(GamutData) == 44);

// A display's regamma: the feature word, three 256-entry ramps, then the coefficient area.
struct Regamma {
    std::int32_t feature;
    std::uint16_t ramp[3][256];
    std::uint8_t coefficients[44];
};
static_assert(sizeof(Regamma) == 1584);

// The same in ADL's R1 form.
struct RegammaR1 {
    std::int32_t feature;
    std::uint16_t ramp[3][256];
    std::uint8_t coefficients[60];
};
static_assert(sizeof(RegammaR1) == 1600);

// sRGB's gamut with a D65 white, as a display starts.
inline GamutData srgbGamut()
{
    return {0, 0, 0, 3127, 3290, 6400, 3300, 3000, 6000, 1500, 600};
}

// The identity ramp, entry i = i x 257, marked as used.
template <class Record>
Record identityRegamma()
{
    Record record{};
    record.feature = kRegammaUseRamp;
    for (auto& channel : record.ramp)
        for (int i = 0; i < 256; ++i)
            channel[i] = static_cast<std::uint16_t>(i * 257);
    return record;
}

} // namespace sim::adl
