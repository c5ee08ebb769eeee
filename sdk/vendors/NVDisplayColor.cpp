// The NVIDIA display's colour operations over the driver's colour-control record.
#include "NVDisplay.h"

#include "NVColorTables.h"
#include "NVNODDCDriver.h"
#include "color/NVidiaColorMathDisplay.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Byte size of one colour-control record, the unit that GetDisplayGamut and SetDisplayGamut
// measure the caller's buffers against.
constexpr int kRecordSize = static_cast<int>(sizeof(sNvColorControl));
constexpr int kFormat = 3;

// An all-zero matrix A means "not given": the identity stands in.
void completeMatrixA(sNvColorControl& record)
{
    // Returns at the first non-zero entry, so any given matrix is left untouched, even one whose
    // diagonal is zero.
    for (const auto& row : record.matrixA)
        for (float value : row)
            if (value != 0.0f)
                return;
    // Only the diagonal is written, because every other entry is already zero when this point is
    // reached.
    for (int r = 0; r < 3; ++r)
        record.matrixA[r][r] = 1.0f;
}

void markInUse(sNvColorControl& record)
{
    // The flags are ORed so that any other bits already set in them are kept, while both formats
    // are set to 3.
    record.flagA |= 1;
    record.flagB |= 1;
    record.formatA = kFormat;
    record.formatB = kFormat;
}

} // namespace

CNVNODDCDriver* CNVDisplay::colorDriver()
{
    // Null when the display's driver is not a CNVNODDCDriver, and every method below treats that
    // as failure.
    return dynamic_cast<CNVNODDCDriver*>(GetDriver());
}

int CNVDisplay::GetDisplayGamut(void* bytes, int* size)
{
    CNVNODDCDriver* driver = colorDriver();
    if (!driver || !bytes || !size || *size < 0)
        return 0;
    sNvColorControl record{};
    // The caller's bytes seed the record, at most one record's worth, before the driver reads into
    // it.
    std::memcpy(&record, bytes, static_cast<size_t>(std::min(*size, kRecordSize)));
    if (!driver->GetDisplayGamut(this, &record))
        return 0;
    // A buffer smaller than a record is zeroed rather than partly filled, and the call still
    // reports success with *size set to the full record size.
    if (*size < kRecordSize)
        std::memset(bytes, 0, static_cast<size_t>(*size));
    else
        std::memcpy(bytes, &record, sizeof record);
    // The caller learns how much a record takes, whatever room it offered.
    *size = kRecordSize;
    return 1;
}

int CNVDisplay::SetDisplayGamut(const void* bytes, int size)
{
    CNVNODDCDriver* driver = colorDriver();
    // At least one whole record is required, and any bytes past it are ignored.
    if (!driver || !bytes || size < kRecordSize)
        return 0;
    sNvColorControl record{};
    std::memcpy(&record, bytes, sizeof record);
    return driver->SetDisplayGamut(this, record) != 0 ? 1 : 0;
}

int CNVDisplay::GetDisplayGamutAndWhitePoint(sColorRecord* record)
{
    if (!record)
        return 0;
    sNvColorControl read{};
    int size = kRecordSize;
    // If the read fails, read stays all zeros, and those zeros are what gets stored in both the
    // caller's record and m_savedRecord.
    const int result = GetDisplayGamut(&read, &size);
    record->body.nvidia = read;
    m_savedRecord = read;
    return result;
}

int CNVDisplay::SetDisplayGamutAndWhitePoint(const sColorRecord* record)
{
    CNVNODDCDriver* driver = colorDriver();
    if (!driver || !record)
        return 0;
    sNvColorControl sent = record->body.nvidia;
    completeMatrixA(sent);
    markInUse(sent);
    ColorTable ramp = m_savedRamp;
    ColorTable decoding = m_savedDecoding;
    // Without tables from an earlier gamma or matrix call that the driver accepted, the identity
    // ramp and the default decoding table are sent.
    if (!m_tablesSaved) {
        ramp = NvColorTables::Ramp(m_identityRamp);
        decoding = NvColorTables::Decoding();
    }
    // These pointers point into the local tables, which outlive the driver call below.
    sent.decodingTable = decoding.data();
    sent.rampTable = ramp.data();
    return driver->SetDisplayGamutLut(this, sent);
}

int CNVDisplay::SetDisplayGamma(const VMKSDK::GammaRampRecord* ramp, int)
{
    CNVNODDCDriver* driver = colorDriver();
    if (!driver || !ramp)
        return 0;
    sNvColorControl sent{};
    int size = kRecordSize;
    // A record that cannot be read leaves zeros: the matrices below become the identity.
    GetDisplayGamut(&sent, &size);
    completeMatrixA(sent);
    // Only the diagonal of matrix B is forced to 1; its off-diagonal entries keep the values read
    // from the driver, or zeros if the read failed.
    for (int r = 0; r < 3; ++r)
        sent.matrixB[r][r] = 1.0f;
    ColorTable rampTable = NvColorTables::Ramp(*ramp);
    ColorTable decoding = NvColorTables::Decoding();
    markInUse(sent);
    sent.decodingTable = decoding.data();
    sent.rampTable = rampTable.data();
    const int result = driver->SetDisplayGamma(this, sent);
    // Only tables the driver took are worth sending again with a later matrix.
    if (result != 0) {
        m_savedRamp = rampTable;
        m_savedDecoding = decoding;
        m_tablesSaved = true;
    }
    return result;
}

int CNVDisplay::SetDisplayColorMatrix(const VMKSDK::GammaRampRecord* ramp, const sColorRecord* record)
{
    CNVNODDCDriver* driver = colorDriver();
    if (!driver || !ramp || !record)
        return 0;
    sNvColorControl sent = record->body.nvidia;
    completeMatrixA(sent);
    const ColorTable rampTable = NvColorTables::Ramp(*ramp);
    const ColorTable decoding = NvColorTables::Decoding();
    markInUse(sent);
    // The buffer holds decoding first and then the ramp, and the separate table pointers point
    // into it, with the ramp starting decoding.size() floats in.
    std::vector<float> combined(decoding.begin(), decoding.end());
    combined.insert(combined.end(), rampTable.begin(), rampTable.end());
    sent.combinedTable = combined.data();
    // The size is in bytes, the total float count times sizeof(float).
    sent.combinedSize = static_cast<std::uint32_t>(combined.size() * sizeof(float));
    sent.decodingTable = combined.data();
    sent.rampTable = combined.data() + decoding.size();
    const int result = driver->SetDisplayGamutMatrix(this, sent);
    if (result != 0) {
        m_savedRamp = rampTable;
        m_savedDecoding = decoding;
        m_tablesSaved = true;
    }
    return result;
}

int CNVDisplay::ApplyColorMatrix(const double* matrix, int)
{
    ColorMathDisplay* engine = ColorMath();
    if (!engine)
        return 0;
    sColorMatrix m{};
    // A null matrix leaves m all zeros, and that is what goes to BuildVendorMatrix.
    if (matrix)
        std::memcpy(m.m, matrix, sizeof m.m);
    sColorRecord record{};
    engine->BuildVendorMatrix(&m, &record);
    return SetDisplayGamutAndWhitePoint(&record);
}

int CNVDisplay::ApplyPreset(const char* name)
{
    ColorMathDisplay* engine = ColorMath();
    const int mode = ColorMathMode();
    // Only modes 0, 1 and 2 are handled: mode 0 applies both the matrix and the ramp, mode 2 only
    // the matrix, and mode 1 only the ramp.
    if (!engine || !name || mode < 0 || mode > 2)
        return 0;
    if (mode == 0 || mode == 2) {
        engine->ApplyPreset(name);
        sNvVendorRecord vendor{};
        engine->GetVendorRecord(&vendor, sizeof vendor);
        sColorRecord record{};
        sNvColorControl& control = record.body.nvidia;
        control.version = kNvColorControlVersion;
        control.formatA = kFormat;
        control.formatB = kFormat;
        control.flagA = 1;
        // The engine's white point follows the matrix in its record, but it is a colour, not an
        // offset: the fourth column stays 0, as it does for every other matrix sent.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                control.matrixA[r][c] = static_cast<float>(vendor.matrix[r][c]);
        // The result of the send is ignored; the preset reports 1 once the mode checks pass.
        SetDisplayGamutAndWhitePoint(&record);
    }
    if (mode == 0 || mode == 1)
        engine->ApplyPresetRamp(name);
    return 1;
}

int CNVDisplay::ResetColor()
{
    ColorMathDisplay* engine = ColorMath();
    if (!engine)
        return 0;
    const int mode = ColorMathMode();
    // Modes 0 and 2 first send the identity matrix and the identity ramp; every mode then has the
    // engine apply its gamma ramp.
    if (mode == 0 || mode == 2) {
        const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        ApplyColorMatrix(identity, sizeof identity);
        SetDisplayGamma(&m_identityRamp, 0);
    }
    engine->ApplyGammaRamp();
    return 1;
}
