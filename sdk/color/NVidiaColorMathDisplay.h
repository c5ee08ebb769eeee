#pragma once
// The colour-math engine of a display on an NVIDIA adapter.
#include "ColorMathDisplay.h"

#include <cstdint>

// What the engine reports to the NVIDIA display: its colour matrix and white point.
struct sNvVendorRecord {
    double matrix[3][3];  // row-major
    float white[3];       // X, Y, Z
    std::uint8_t reserved[12];
};
static_assert(sizeof(sNvVendorRecord) == 96, "the NVIDIA engine's record is 96 bytes");

class NVidiaColorMathDisplay : public ColorMathDisplay {
public:
    NVidiaColorMathDisplay(IColorMathOwner* display, std::string name);

    // An sNvVendorRecord.
    bool GetVendorRecord(void* out, unsigned size) override;
    // The colour-control record: matrix A the identity, matrix B the transposed matrix limited
    // to [0, 1]; also kept as the engine's vendor record.
    int BuildVendorMatrix(const sColorMatrix* in, sColorRecord* out) override;
};
