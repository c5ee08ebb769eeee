#pragma once
// The parts of NVIDIA's driver interface (NVAPI) the NVIDIA back end uses, declared from the
// API's public documentation: status values, the interface ids nvapi_QueryInterface resolves,
// and the records the calls take. A record's version word is its size in bytes with the
// record's version number in the high half, so it follows the build's pointer size.
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace NvApi {

using Status = std::int32_t;

inline constexpr Status kOk = 0;
inline constexpr Status kError = -1;
// What the interface library answers for a missing nvapi.dll or a function it does not export.
inline constexpr Status kLibraryNotFound = -2;
inline constexpr Status kNoImplementation = -3;
inline constexpr Status kInvalidArgument = -5;

// The GPU handle is opaque: the library gives it out and takes it back.
struct PhysicalGpu;
using PhysicalGpuHandle = PhysicalGpu*;

inline constexpr int kMaxPhysicalGpus = 64;
inline constexpr int kOutputsPerGpu = 32;
inline constexpr int kShortStringSize = 64;
inline constexpr std::uint32_t kI2cSpeedDeprecated = 0xFFFF;
inline constexpr std::int32_t kI2cSpeed100Khz = 4;

enum class FunctionId : std::uint32_t {
    Initialize = 0x0150E828,
    Unload = 0xD22BDD7E,
    GetErrorMessage = 0x6C2D048C,
    EnumPhysicalGPUs = 0xE5AC921F,
    GPU_GetEDID = 0x37D32E69,
    I2CWrite = 0xE812EB07,
    I2CRead = 0x2FDE12C5,
    DISP_GetDisplayConfig = 0x11ABCCF8,
    SYS_GetDisplayIdFromGpuAndOutputId = 0x08F2BAB4,
    // The display colour-control pair (record: sNvColorControl of the colour records).
    DISP_GetColorControl = 0x3A8F4C21,
    DISP_SetColorControl = 0x5C1E7B93,
};

// An I2C transaction in the first layout: the speed is given in kHz.
struct I2cInfoV1 {
    std::uint32_t version;
    std::uint32_t displayMask;        // the output: 1 << output number
    std::uint8_t isDdcPort;
    std::uint8_t deviceAddress;       // 8-bit address
    std::uint8_t* registerAddress;
    std::uint32_t registerAddressSize;
    std::uint8_t* data;
    std::uint32_t dataSize;
    std::uint32_t speedKhz;
};

// The current layout: the old speed field must say "not used" and the speed is a setting.
struct I2cInfoV3 {
    std::uint32_t version;
    std::uint32_t displayMask;
    std::uint8_t isDdcPort;
    std::uint8_t deviceAddress;
    std::uint8_t* registerAddress;
    std::uint32_t registerAddressSize;
    std::uint8_t* data;
    std::uint32_t dataSize;
    std::uint32_t speed;              // kI2cSpeedDeprecated
    std::int32_t speedSetting;        // kI2cSpeed100Khz
    std::uint8_t portId;
    std::uint32_t isPortIdSet;
};

struct EdidV3 {
    std::uint32_t version;
    std::uint8_t data[256];
    std::uint32_t size;
    std::uint32_t edidId;
    std::uint32_t offset;
};

struct PathTargetDetails {
    std::uint32_t version;
    std::uint8_t opaque[124];
};

struct PathTargetInfoV2 {
    std::uint32_t displayId;
    PathTargetDetails* details;
    std::uint32_t targetId;
};

struct PathInfoV2 {
    std::uint32_t version;
    std::uint32_t sourceId;
    std::uint32_t targetInfoCount;
    PathTargetInfoV2* targetInfo;
    void* sourceModeInfo;
    std::uint32_t flags;
    void* osAdapterId;
};

template <class Record>
constexpr std::uint32_t VersionOf(std::uint32_t number)
{
    return static_cast<std::uint32_t>(sizeof(Record)) | number << 16;
}

static_assert(sizeof(EdidV3) == 272 && sizeof(PathTargetDetails) == 128, "records without pointers keep their size");
static_assert(sizeof(void*) != 4 || (VersionOf<I2cInfoV3>(3) == 0x3002C && VersionOf<I2cInfoV1>(1) == 0x10020 &&
                                     VersionOf<EdidV3>(3) == 0x30110 && VersionOf<PathInfoV2>(2) == 0x2001C &&
                                     sizeof(PathTargetInfoV2) == 12 && VersionOf<PathTargetDetails>(1) == 0x10080),
              "a 32-bit build passes the documented version words");

} // namespace NvApi
