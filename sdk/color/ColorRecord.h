#pragma once
// The colour record that carries a display's gamut and colour matrix to its vendor driver.
// Each vendor reads and writes its own body at byte 16; the AMD path also uses the first word.
// Records that hold table addresses are sized with 32-bit pointers in the 32-bit Windows build
// (asserted below) and take natural pointer sizes elsewhere, so code sizes them with sizeof.
#include <cstddef>
#include <cstdint>
#include <cstring>

// ADL's gamut data: the settings, then the white and primaries in units of 1/10000.
struct sAdlGamutData {
    std::int32_t feature;
    std::int32_t predefinedGamut;
    std::int32_t predefinedWhitePoint;
    std::int32_t whiteX, whiteY;
    std::int32_t redX, redY;
    std::int32_t greenX, greenY;
    std::int32_t blueX, blueY;
};

// NVAPI's colour-control record, version 2: two 3x4 matrices and the addresses of the
// decoding and ramp tables (1024 entries of three floats each).
struct sNvColorControl {
    std::uint32_t version;  // size in the low 16 bits, 2 in the high ones
    std::int32_t formatA;
    std::int32_t formatB;
    std::int32_t reserved;
    std::int32_t unused;
    std::uint32_t flagA;  // bit 0: matrix A in use
    float matrixA[3][4];
    std::uint32_t flagB;  // bit 0: matrix B in use
    float matrixB[3][4];
    float* decodingTable;
    float* rampTable;
    float* combinedTable;  // decoding table then ramp table
    std::uint32_t combinedSize;
};

// The Intel driver's colour-space conversion data.
struct sCuiCscData {
    std::int32_t bEnable;
    std::uint32_t ulReserved;  // the driver fills in the monitor
    float matrixA[9];
    float matrixB[9];
    std::uint8_t flag;
    std::uint8_t padding[3];
    std::int32_t dwIsSupported;
    std::int32_t dwFlag;
};

// The largest body: the Intel control library's 144-byte matrix block.
constexpr std::size_t kColorRecordBodyBytes = 144;

struct sColorRecord {
    std::int32_t gamutReference;  // AMD: which gamut the body describes
    std::uint8_t reserved[12];
    union {
        sAdlGamutData amd;
        sNvColorControl nvidia;
        sCuiCscData intel;
        std::uint8_t bytes[kColorRecordBodyBytes];
    } body;
};

// Every byte zero, also those of the bodies a vendor does not use.
inline void ClearColorRecord(sColorRecord& record)
{
    std::memset(&record, 0, sizeof(record));
}

// NVAPI names a record's version by its size and version number.
constexpr std::uint32_t kNvColorControlVersion = std::uint32_t(sizeof(sNvColorControl)) | (2u << 16);

static_assert(sizeof(sAdlGamutData) == 44, "ADL gamut data is eleven int32");
static_assert(sizeof(sCuiCscData) == 92 && offsetof(sCuiCscData, matrixB) == 44 &&
                  offsetof(sCuiCscData, flag) == 80 && offsetof(sCuiCscData, dwFlag) == 88,
              "sCuiCscData keeps the driver's layout");
static_assert(offsetof(sNvColorControl, flagA) == 20 && offsetof(sNvColorControl, matrixA) == 24 &&
                  offsetof(sNvColorControl, flagB) == 72 && offsetof(sNvColorControl, matrixB) == 76 &&
                  offsetof(sNvColorControl, decodingTable) >= 124,
              "the colour-control record's fields before its table addresses are fixed");
static_assert(offsetof(sColorRecord, body) == 16, "vendor bodies start at byte 16");
static_assert(sizeof(void*) != 4 ||
                  (sizeof(sNvColorControl) == 140 && offsetof(sNvColorControl, decodingTable) == 124 &&
                   offsetof(sNvColorControl, rampTable) == 128 && offsetof(sNvColorControl, combinedTable) == 132 &&
                   offsetof(sNvColorControl, combinedSize) == 136 && sizeof(sColorRecord) == 160),
              "with 32-bit pointers the colour-control record is 140 bytes and the colour record 160");
