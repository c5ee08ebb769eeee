/*
 * Reports the engine's current matrix and white point in NVIDIA's 96-byte layout, and builds the
 * colour-control record that pairs an identity matrix A with the transposed, clamped matrix as B.
 * The built record is kept in vendorRecord_ as well as copied out.
 */
#include "NVidiaColorMathDisplay.h"

#include <cstring>

NVidiaColorMathDisplay::NVidiaColorMathDisplay(IColorMathOwner* display, std::string name)
    : ColorMathDisplay(display, std::move(name), 3, 3)
{
}

bool NVidiaColorMathDisplay::GetVendorRecord(void* out, unsigned size)
{
    // A buffer smaller than the 96-byte record is refused before anything is written to it.
    if (!out || size < sizeof(sNvVendorRecord))
        return false;
    NoteReportedMatrix();
    // Value-initialised, so the reserved bytes go out as zeros.
    sNvVendorRecord record{};
    const sColorMatrix matrix = Widened(currentMatrix_);
    std::memcpy(record.matrix, matrix.m, sizeof(record.matrix));
    record.white[0] = whitePoint_.X;
    record.white[1] = whitePoint_.Y;
    record.white[2] = whitePoint_.Z;
    std::memcpy(out, &record, sizeof(record));
    return true;
}

int NVidiaColorMathDisplay::BuildVendorMatrix(const sColorMatrix* in, sColorRecord* out)
{
    if (!in || !out)
        return 0;
    // The loop below sets only the diagonal of matrix A. Its other entries stay as
    // ClearColorRecord left them.
    ClearColorRecord(vendorRecord_);
    TransposeMatrix(in, &clampedMatrix_);
    ClampMatrix(&clampedMatrix_);

    sNvColorControl& control = vendorRecord_.body.nvidia;
    control.version = kNvColorControlVersion;
    control.formatA = formatA_;
    control.formatB = formatB_;
    control.flagA = 1;
    control.flagB = 1;
    for (int r = 0; r < 3; ++r) {
        control.matrixA[r][r] = 1.0f;
        for (int c = 0; c < 3; ++c)
            control.matrixB[r][c] = float(clampedMatrix_.m[r][c]);
    }
    *out = vendorRecord_;
    return 1;
}
