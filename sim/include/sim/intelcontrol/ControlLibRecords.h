#pragma once
// The records the simulated Intel Graphics Control Library exchanges with its callers, laid out as
// Intel's public control-library documentation defines them (written here from that
// documentation). Handles are the library's opaque pointers; records that hold pointers take the
// natural pointer size, so their 32-bit sizes are asserted only in a 32-bit build.
#include <cstddef>
#include <cstdint>

namespace sim::ctl {

inline constexpr std::uint32_t kSuccess = 0;
inline constexpr std::uint32_t kNotInitialized = 0x40000001;
inline constexpr std::uint32_t kAlreadyInitialized = 0x40000002;
inline constexpr std::uint32_t kUninitialized = 0x40000008;
inline constexpr std::uint32_t kUnsupportedFeature = 0x4000000A;
inline constexpr std::uint32_t kInvalidArgument = 0x4000000B;
inline constexpr std::uint32_t kInvalidApiHandle = 0x4000000C;
inline constexpr std::uint32_t kInvalidNullHandle = 0x4000000D;
inline constexpr std::uint32_t kInvalidNullPointer = 0x4000000E;
inline constexpr std::uint32_t kInvalidSize = 0x4000000F;
inline constexpr std::uint32_t kDataRead = 0x40000012;
inline constexpr std::uint32_t kDataWrite = 0x40000013;

// Display-output flags of the properties record.
inline constexpr std::uint32_t kOutputActive = 0x1;
inline constexpr std::uint32_t kOutputAttached = 0x2;

inline constexpr std::uint32_t kOperationRead = 1;
inline constexpr std::uint32_t kOperationWrite = 2;

inline constexpr std::uint32_t kQueryCapability = 0;
inline constexpr std::uint32_t kQueryCurrent = 1;
inline constexpr std::uint32_t kSetCustom = 2;
inline constexpr std::uint32_t kSetFlag3dLut = 1;

inline constexpr std::uint32_t kBlock1dLut = 1;
inline constexpr std::uint32_t kBlock3dLut = 2;
inline constexpr std::uint32_t kBlockMatrix = 3;

struct InitArgs {
    std::uint32_t size;
    std::uint8_t version;
    std::uint8_t padding[3];
    std::uint32_t appVersion;
    std::uint32_t flags;
    std::uint32_t supportedVersion;
    std::uint8_t applicationId[16];
};
static_assert(sizeof(InitArgs) == 36);

struct DisplayProperties {
    std::uint32_t size;
    std::uint8_t version;
    std::uint8_t reserved[35];
    std::uint32_t displayConfigFlags;  // kOutputActive | kOutputAttached
    std::uint8_t rest[148];
};
static_assert(sizeof(DisplayProperties) == 192 && offsetof(DisplayProperties, displayConfigFlags) == 40);

struct PanelDescriptorAccess {
    std::uint32_t size;
    std::uint8_t version;
    std::uint8_t padding[3];
    std::uint32_t operation;  // kOperationRead
    std::uint32_t blockNumber;
    std::uint32_t descriptorDataSize;
    std::uint8_t* descriptorData;
};
static_assert(sizeof(void*) != 4 || sizeof(PanelDescriptorAccess) == 24);

struct I2cAccess {
    std::uint32_t size;
    std::uint8_t version;
    std::uint8_t padding[3];
    std::uint32_t dataSize;
    std::uint32_t address;
    std::uint32_t operation;  // kOperationRead or kOperationWrite
    std::uint32_t offset;
    std::uint32_t flags;
    std::uint32_t reserved[3];
    std::uint8_t data[128];
};
static_assert(sizeof(I2cAccess) == 168 && offsetof(I2cAccess, data) == 40);

struct OneDLutConfig {
    std::uint32_t samplingType;
    std::uint32_t samplesPerChannel;
    std::uint32_t channels;
    double* sampleValues;  // planar: every red sample, then green, then blue
    double* samplePositions;
};

struct ThreeDLutConfig {
    std::uint32_t samplesPerAxis;
    double* entries;  // N x N x N triples, the last axis running fastest
};

struct MatrixConfig {
    double preOffsets[3];
    double postOffsets[3];
    double matrix[3][3];
};

struct BlockConfig {
    std::uint32_t size;
    std::uint8_t version;
    std::uint8_t padding[3];
    std::uint32_t blockId;
    std::uint32_t blockType;
    std::uint32_t reserved[2];
    union {
        OneDLutConfig oneD;
        ThreeDLutConfig threeD;
        MatrixConfig matrix;
    } config;
};
static_assert(sizeof(BlockConfig) == 144 && offsetof(BlockConfig, config) == 24);
static_assert(sizeof(void*) != 4 ||
              (offsetof(BlockConfig, config.oneD.sampleValues) == 36 && offsetof(BlockConfig, config.threeD.entries) == 28));

struct PipeGetConfig {
    std::uint32_t size;
    std::uint8_t version;
    std::uint8_t padding[3];
    std::uint32_t queryType;
    std::uint8_t pixelFormats[244];
    std::uint32_t numBlocks;
    BlockConfig* blocks;
};
static_assert(offsetof(PipeGetConfig, numBlocks) == 256);
static_assert(sizeof(void*) != 4 || sizeof(PipeGetConfig) == 264);

struct PipeSetConfig {
    std::uint32_t size;
    std::uint8_t version;
    std::uint8_t padding[3];
    std::uint32_t operation;  // kSetCustom
    std::uint32_t flags;
    std::uint32_t numBlocks;
    BlockConfig* blocks;
};
static_assert(sizeof(void*) != 4 || sizeof(PipeSetConfig) == 24);

} // namespace sim::ctl
