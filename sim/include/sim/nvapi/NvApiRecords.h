#pragma once
// The records the simulated NVIDIA driver library (nvapi.dll) takes from its callers, laid out as
// NVIDIA's public API documentation gives them, with the machine's natural alignment (the caller
// passes them in memory of the same process). A record's version word is its size in bytes with
// the record's version number in the high half.
#include <cstddef>
#include <cstdint>

namespace sim::nvapi {

using Status = std::int32_t;

// Status values of the API (0 is success).
inline constexpr Status kOk = 0;
inline constexpr Status kError = -1;
inline constexpr Status kNoImplementation = -3;
inline constexpr Status kApiNotInitialized = -4;
inline constexpr Status kInvalidArgument = -5;
inline constexpr Status kNvidiaDeviceNotFound = -6;
inline constexpr Status kInvalidHandle = -8;
inline constexpr Status kIncompatibleStructVersion = -9;
inline constexpr Status kNotSupported = -104;

inline constexpr std::uint32_t kMaxPhysicalGpus = 64;
inline constexpr std::uint32_t kOutputsPerGpu = 32;
// The speed field of a version-3 I2C record must say it is not used.
inline constexpr std::uint32_t kI2cSpeedDeprecated = 0xFFFF;

// Entry points of nvapi_QueryInterface, by their public interface ids.
enum class Function : std::uint32_t {
    Initialize = 0x0150E828,
    Unload = 0xD22BDD7E,
    GetErrorMessage = 0x6C2D048C,
    EnumPhysicalGPUs = 0xE5AC921F,
    GetEdid = 0x37D32E69,
    I2cWrite = 0xE812EB07,
    I2cRead = 0x2FDE12C5,
    GetDisplayConfig = 0x11ABCCF8,
    GetDisplayIdFromGpuAndOutputId = 0x08F2BAB4,
    // The display's colour-control record. NVIDIA's public headers leave these out; the ids are
    // the ones the program asks for.
    GetColorControl = 0x3A8F4C21,
    SetColorControl = 0x5C1E7B93,
};

// The size of each look-up table the colour-control record points to: 1024 entries of three floats.
inline constexpr std::uint32_t kColorTableFloats = 1024 * 3;

struct I2cInfoV1 {
    std::uint32_t version;
    std::uint32_t displayMask;     // one output: 1 << output number
    std::uint8_t isDdcPort;
    std::uint8_t deviceAddress;    // 8-bit address (0x6E for DDC/CI)
    std::uint8_t* registerAddress;
    std::uint32_t registerAddressSize;
    std::uint8_t* data;
    std::uint32_t dataSize;
    std::uint32_t speedKhz;
};

struct I2cInfoV3 {
    std::uint32_t version;
    std::uint32_t displayMask;
    std::uint8_t isDdcPort;
    std::uint8_t deviceAddress;
    std::uint8_t* registerAddress;
    std::uint32_t registerAddressSize;
    std::uint8_t* data;
    std::uint32_t dataSize;
    std::uint32_t speed;           // kI2cSpeedDeprecated
    std::int32_t speedSetting;     // 0 default, 1 3 kHz, 2 10 kHz, 3 33 kHz, 4 100 kHz, 5 200 kHz, 6 400 kHz
    std::uint8_t portId;
    std::uint32_t isPortIdSet;
};

struct EdidV3 {
    std::uint32_t version;
    std::uint8_t data[256];
    std::uint32_t size;            // the whole EDID's size
    std::uint32_t edidId;
    std::uint32_t offset;          // where `data` starts within the EDID
};

struct PathTargetDetails {
    std::uint32_t version;
    std::uint8_t opaque[124];
};

struct PathTargetInfoV2 {
    std::uint32_t displayId;
    PathTargetDetails* details;    // may be null
    std::uint32_t targetId;
};

struct PathInfoV2 {
    std::uint32_t version;
    std::uint32_t sourceId;
    std::uint32_t targetInfoCount;
    PathTargetInfoV2* targetInfo;  // null asks for the count only
    void* sourceModeInfo;          // not filled by the simulation
    std::uint32_t flags;
    void* osAdapterId;
};

// A display's colour control, version 2: two 3x4 colour matrices and the look-up tables around
// them (decoding, then ramp; the combined table holds both).
struct ColorControlV2 {
    std::uint32_t version;
    std::int32_t formatA;
    std::int32_t formatB;
    std::int32_t reserved;
    std::int32_t unused;
    std::uint32_t flagA;
    float matrixA[3][4];
    std::uint32_t flagB;
    float matrixB[3][4];
    float* decodingTable;
    float* rampTable;
    float* combinedTable;
    std::uint32_t combinedSize;   // bytes
};

template <class Record>
constexpr std::uint32_t versionOf(std::uint32_t number)
{
    return static_cast<std::uint32_t>(sizeof(Record)) | number << 16;
}

static_assert(sizeof(EdidV3) == 272 && sizeof(PathTargetDetails) == 128, "records without pointers keep their size");
static_assert(sizeof(void*) != 4 || (sizeof(I2cInfoV1) == 32 && sizeof(I2cInfoV3) == 44 && sizeof(PathInfoV2) == 28 &&
                                     sizeof(PathTargetInfoV2) == 12 && sizeof(ColorControlV2) == 140),
              "a 32-bit caller sees the documented sizes");

} // namespace sim::nvapi
