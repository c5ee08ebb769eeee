// The control-library display's colour operations over the driver's pixel pipeline.
#include "IntelControlDisplay.h"

#include "IntelControlNODDCDriver.h"
#include "SdkLog.h"
#include "color/AkimaSplineInterpolation.h"
#include "color/ColorMathDisplay.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// One matrix block's byte count; GetDisplayGamutAndWhitePoint accepts only a delivery of exactly
// this size.
constexpr int kBlockBytes = static_cast<int>(sizeof(IntelControl::BlockConfig));
// Room offered to the driver for a gamut read, whatever the caller's own buffer size; deliveries
// are clamped to it.
constexpr int kWorkBufferSize = 8192;
constexpr int kCustomLutBufferSize = 20000;
constexpr int kRampEntries = 256;
// Full scale of a 16-bit ramp entry: ramp values are divided by it to reach the 0 to 1 range the
// hardware table uses, and multiplied by it on the way back.
constexpr double kRampTop = 65535.0;
constexpr double kDegreesToRadians = 0.01745329252;
// The offsets the matrix block always carries in front of its matrix.
constexpr double kBlockOffsets[6] = {1.0, 0.0, 0.0, 1.0, 0.0, 0.0};

// ITU-R BT.709, as the hardware's matrices are built from them.
constexpr double kYCbCrToRgb[3][3] = {{1.0, 0.0, 1.5748}, {1.0, -0.1873, -0.4681}, {1.0, 1.8556, 0.0}};
constexpr double kRgbToYCbCr[3][3] = {{0.2126, 0.7152, 0.0722}, {-0.1146, -0.3854, 0.5}, {0.5, -0.4542, -0.0458}};

using Matrix = std::array<std::array<double, 3>, 3>;

Matrix product(const Matrix& p, const Matrix& q)
{
    Matrix out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int j = 0; j < 3; ++j)
                out[r][c] += p[r][j] * q[j][c];
    return out;
}

Matrix matrixOf(const double m[3][3])
{
    Matrix out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out[r][c] = m[r][c];
    return out;
}

// Knots x_i = i / (count - 1) with the values; nothing when there are too few for the spline.
bool buildSpline(AkimaSplineInterpolation& spline, const std::vector<double>& values)
{
    // The knots spread evenly over 0 to 1, so a 256-entry ramp puts value e at e / 255 and a
    // hardware table of n values puts value i at i / (n - 1).
    std::vector<double> x(values.size());
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<double>(i) / static_cast<double>(x.size() - 1);
    // Any std::exception from SetPoints becomes false, so callers return 0 instead of letting it
    // escape the SDK call.
    try {
        spline.SetPoints(x, values);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

// Null when the display's driver is not a CIntelControlNODDCDriver, as with the DDC-only control
// driver; each colour operation that asks for it then returns 0.
CIntelControlNODDCDriver* CIntelControlDisplay::colorDriver()
{
    return dynamic_cast<CIntelControlNODDCDriver*>(GetDriver());
}

// Leaves the block type zero, and SetDisplayGamutAndWhitePoint sets it before sending; a null
// matrix gives an all-zero matrix, and the record's bytes past the block stay zero.
sColorRecord CIntelControlDisplay::matrixRecord(const double matrix[3][3])
{
    IntelControl::BlockConfig block{};
    std::memcpy(block.config.matrix.preOffsets, kBlockOffsets, sizeof kBlockOffsets);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            block.config.matrix.matrix[r][c] = matrix ? matrix[r][c] : 0.0;
    sColorRecord record{};
    std::memcpy(record.body.bytes, &block, sizeof block);
    return record;
}

int CIntelControlDisplay::GetCustom3DLUT(void* bytes, int* length)
{
    // The caller's bytes are copied into the 20000-byte work buffer first, so the driver sees what
    // the caller placed there, with the copied amount as its room; for example, *length 30000
    // gives the driver 20000 bytes of room, and at most 20000 come back.
    CIntelControlNODDCDriver* driver = colorDriver();
    if (!driver || !bytes || !length || *length < 0)
        return 0;
    std::vector<unsigned char> buffer(kCustomLutBufferSize, 0);
    const int copied = std::min(*length, kCustomLutBufferSize);
    std::memcpy(buffer.data(), bytes, static_cast<size_t>(copied));
    int size = copied;
    if (!driver->Get3DLUT(this, buffer.data(), &size))
        return 0;
    // The reported size is held between 0 and the smaller of the caller's room and the work buffer
    // before copying back, so an oversize report cannot overrun `bytes`.
    size = std::clamp(size, 0, std::min(*length, kCustomLutBufferSize));
    std::memcpy(bytes, buffer.data(), static_cast<size_t>(size));
    *length = size;
    return 1;
}

int CIntelControlDisplay::SetCustom3DLUT(const void* bytes, int length)
{
    CIntelControlNODDCDriver* driver = colorDriver();
    if (!driver || !bytes || length <= 0)
        return 0;
    return driver->Set3DLUT(this, bytes, length) != 0 ? 1 : 0;
}

int CIntelControlDisplay::GetDisplayGamut(void* bytes, int* size)
{
    // The driver always gets the 8192-byte work buffer as room. If the caller's buffer is smaller
    // than what came back, its *size bytes are zeroed, yet *size still becomes the delivered size
    // and the call returns 1: *size 100 and a 144-byte block give 100 zero bytes and *size 144.
    CIntelControlNODDCDriver* driver = colorDriver();
    if (!driver || !bytes || !size || *size < 0)
        return 0;
    std::vector<unsigned char> local(kWorkBufferSize, 0);
    std::memcpy(local.data(), bytes, static_cast<size_t>(std::min(*size, kWorkBufferSize)));
    int delivered = kWorkBufferSize;
    if (!driver->GetDisplayGamut(this, local.data(), &delivered))
        return 0;
    delivered = std::clamp(delivered, 0, kWorkBufferSize);
    if (*size < delivered)
        std::memset(bytes, 0, static_cast<size_t>(*size));
    else
        std::memcpy(bytes, local.data(), static_cast<size_t>(delivered));
    *size = delivered;
    return 1;
}

int CIntelControlDisplay::SetDisplayGamut(const void* bytes, int size)
{
    CIntelControlNODDCDriver* driver = colorDriver();
    if (!driver || !bytes || size < kBlockBytes)
        return 0;
    return driver->SetDisplayGamut(this, bytes, size) != 0 ? 1 : 0;
}

int CIntelControlDisplay::SetDisplayGamutAndWhitePoint(const sColorRecord* record)
{
    if (!record)
        return 0;
    // The record's body is read as one block and its type forced to the matrix's, so callers such
    // as matrixRecord need not set it.
    IntelControl::BlockConfig block{};
    std::memcpy(&block, record->body.bytes, sizeof block);
    block.blockType = IntelControl::kBlockMatrix;
    const int result = SetDisplayGamut(&block, sizeof block);
    // The kept copy changes only when the driver accepts the block, so SavedMatrixBlock holds the
    // last block it took.
    if (result != 0)
        m_savedBlock = block;
    return result;
}

int CIntelControlDisplay::GetDisplayGamutAndWhitePoint(sColorRecord* record)
{
    if (!record)
        return 0;
    std::vector<unsigned char> work(kWorkBufferSize, 0);
    // Offering exactly one block of room makes GetDisplayGamut zero the buffer when more arrives;
    // the size check below then rejects that case as well as a shorter delivery.
    int size = kBlockBytes;
    int result = GetDisplayGamut(work.data(), &size);
    // Only a whole block is the output's; anything else leaves the record as it was.
    if (result != 0 && size != kBlockBytes)
        result = 0;
    SdkLog::Print(g_pCallLog, 3, "GetDisplayGamutAndWhitePoint - bRet: %d", result);
    if (result != 0) {
        std::memcpy(record->body.bytes, work.data(), sizeof record->body.bytes);
        std::memcpy(&m_savedBlock, work.data(), sizeof m_savedBlock);
    }
    SdkLog::Print(g_pCallLog, 3, "GetDisplayGamutAndWhitePoint - COMPLETE");
    return result;
}

int CIntelControlDisplay::ApplyColorMatrix(const double* matrix, int)
{
    double m[3][3] = {};
    if (matrix)
        std::memcpy(m, matrix, sizeof m);
    const sColorRecord record = matrixRecord(m);
    return SetDisplayGamutAndWhitePoint(&record);
}

int CIntelControlDisplay::SetHueSaturation(double hue, double saturation)
{
    // Stored before sending, so GetPixelConfig reports these values even when the driver refuses
    // the block; before any call it reports hue 0 and saturation 100.
    m_hue = hue;
    m_saturation = saturation;
    Matrix m{};
    // Hue 0 or 360 with saturation 0 sends the identity. Otherwise the matrix converts RGB to
    // BT.709 YCbCr, rotates Cb and Cr by the hue, scales them by k = 1 + saturation / 100 and
    // converts back: saturation -100 gives k = 0, a grey-only picture, and saturation 50 gives k =
    // 1.5.
    if ((hue == 0.0 || hue == 360.0) && saturation == 0.0) {
        for (int d = 0; d < 3; ++d)
            m[d][d] = 1.0;
    } else {
        const double theta = hue * kDegreesToRadians;
        const double k = saturation / 100.0 + 1.0;
        const Matrix rotation = {{{1.0, 0.0, 0.0},
                                  {0.0, std::cos(theta), -std::sin(theta)},
                                  {0.0, std::sin(theta), std::cos(theta)}}};
        const Matrix scale = {{{1.0, 0.0, 0.0}, {0.0, k, 0.0}, {0.0, 0.0, k}}};
        m = product(product(product(matrixOf(kYCbCrToRgb), scale), rotation), matrixOf(kRgbToYCbCr));
    }
    double plain[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            plain[r][c] = m[r][c];
    const sColorRecord record = matrixRecord(plain);
    return SetDisplayGamutAndWhitePoint(&record);
}

int CIntelControlDisplay::ApplyPreset(const char* name)
{
    // Only modes 0 and 2 send the engine's matrix for the preset to the hardware, and that result
    // is not checked; the preset's ramp is applied in every mode, and the call returns 1 once
    // engine and name are present.
    ColorMathDisplay* engine = ColorMath();
    const int mode = ColorMathMode();
    if (!engine || !name)
        return 0;
    if (mode == 0 || mode == 2) {
        engine->ApplyPreset(name);
        double matrix[3][3] = {};
        engine->GetVendorRecord(matrix, sizeof matrix);
        const sColorRecord record = matrixRecord(matrix);
        SetDisplayGamutAndWhitePoint(&record);
    }
    engine->ApplyPresetRamp(name);
    return 1;
}

int CIntelControlDisplay::SetDisplayColor(int kind, float value)
{
    return kind == 0 ? SetHueSaturation(0.0, value) : 0;
}

int CIntelControlDisplay::GetPixelConfig(double* hue, double* saturation)
{
    if (!hue || !saturation)
        return 0;
    *hue = m_hue;
    *saturation = m_saturation;
    return 1;
}

int CIntelControlDisplay::SetSaturationLevel(float level)
{
    CIntelControlNODDCDriver* driver = colorDriver();
    if (!driver)
        return 0;
    // Maps -100..100 linearly onto 0.75..1.25: -100 gives 0.75, 0 gives 1.0 and 100 gives 1.25.
    // The level is not clamped, so 200 gives 1.5, and every hue sector gets the same weight.
    const double weight = (static_cast<double>(level) + 100.0) / 200.0 * 0.5 + 0.75;
    SaturationWeights weights;
    weights.fill(weight);
    return driver->SetSaturation3DLUT(this, weights);
}

int CIntelControlDisplay::SetSaturation(int value)
{
    CIntelControlNODDCDriver* driver = colorDriver();
    return driver ? driver->SetSaturation(this, value) : 0;
}

int CIntelControlDisplay::Get3DLUTSize(int* size)
{
    CIntelControlNODDCDriver* driver = colorDriver();
    int entries = 0;
    if (!driver || !size || !driver->Get3DLUTSize(this, &entries))
        return 0;
    *size = entries;
    return 1;
}

int CIntelControlDisplay::GetGammaLUTSize(int* size)
{
    CIntelControlNODDCDriver* driver = colorDriver();
    int entries = 0;
    if (!driver || !size || !driver->GetGammaLUTSize(this, &entries))
        return 0;
    *size = entries;
    return 1;
}

int CIntelControlDisplay::SetGammaLUT(const void* bytes, int length)
{
    CIntelControlNODDCDriver* driver = colorDriver();
    int count = 0;
    // The driver's size counts doubles, and the byte length must divide down to it under integer
    // division: a count of 3072 accepts lengths 24576 to 24583, and only 24576 bytes are sent.
    if (!driver || !bytes || !driver->GetGammaLUTSize(this, &count) || count <= 0 || length / 8 != count)
        return 0;
    return driver->SetDisplayGamma(this, bytes, count * 8);
}

int CIntelControlDisplay::GetGammaLUT(void* buffer, int* length)
{
    CIntelControlNODDCDriver* driver = colorDriver();
    int count = 0;
    if (!driver || !buffer || !length || !driver->GetGammaLUTSize(this, &count) || count <= 0 ||
        *length / 8 != count)
        return 0;
    // The driver fills a local table; the caller's buffer is written only on success, and *length
    // is left as it was.
    std::vector<unsigned char> table(static_cast<size_t>(count) * 8, 0);
    const int result = driver->GetDisplayGamma(this, table.data(), static_cast<int>(table.size()));
    if (result != 0)
        std::memcpy(buffer, table.data(), table.size());
    return result;
}

int CIntelControlDisplay::SetDisplayGamma(const VMKSDK::GammaRampRecord* ramp, int)
{
    CIntelControlNODDCDriver* driver = colorDriver();
    int count = 0;
    if (!driver || !ramp || !driver->GetGammaLUTSize(this, &count))
        return 0;
    // count is the total of interleaved doubles, so each of the three channels has n = count / 3
    // samples at positions 3i + c; the spline needs at least two per channel.
    const int n = count / 3;
    if (n < 2)
        return 0;
    std::vector<double> table(static_cast<size_t>(count), 0.0);
    for (int c = 0; c < 3; ++c) {
        std::vector<double> knots(kRampEntries);
        for (int e = 0; e < kRampEntries; ++e)
            knots[static_cast<size_t>(e)] = ramp->ramp[c][e] / kRampTop;
        AkimaSplineInterpolation spline;
        if (!buildSpline(spline, knots))
            return 0;
        // Each hardware sample i is read from the ramp's spline at i / (n - 1) and clamped to
        // 0..1; with n = 1024, sample 512 is taken at 512 / 1023, just past the middle.
        for (int i = 0; i < n; ++i)
            table[static_cast<size_t>(3 * i + c)] =
                std::clamp(spline.Value(static_cast<double>(i) / (n - 1)), 0.0, 1.0);
    }
    return driver->SetDisplayGamma(this, table.data(), count * 8);
}

int CIntelControlDisplay::GetDisplayGamma(VMKSDK::GammaRampRecord* ramp, int)
{
    CIntelControlNODDCDriver* driver = colorDriver();
    int count = 0;
    if (!driver || !ramp || !driver->GetGammaLUTSize(this, &count))
        return 0;
    const int n = count / 3;
    if (n < 2)
        return 0;
    std::vector<double> table(static_cast<size_t>(count), 0.0);
    const int result = driver->GetDisplayGamma(this, table.data(), count * 8);
    if (result == 0)
        return 0;
    // Results are gathered locally, so a spline failure on any channel leaves the caller's ramp
    // untouched.
    WORD channels[3][kRampEntries] = {};
    for (int c = 0; c < 3; ++c) {
        std::vector<double> knots(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            knots[static_cast<size_t>(i)] = table[static_cast<size_t>(3 * i + c)];
        AkimaSplineInterpolation spline;
        if (!buildSpline(spline, knots))
            return 0;
        for (int j = 0; j < kRampEntries; ++j) {
            // Between the hardware's samples the spline may leave 0 to 1; a ramp entry cannot.
            const double value = std::round(spline.Value(j / 255.0) * kRampTop);
            channels[c][j] = static_cast<WORD>(std::clamp(value, 0.0, kRampTop));
        }
    }
    std::memcpy(ramp->ramp, channels, sizeof channels);
    return result;
}

int CIntelControlDisplay::TestHW3DLUT()
{
    CIntelControlNODDCDriver* driver = colorDriver();
    int size = 0;
    if (!driver || !driver->Get3DLUTSize(this, &size))
        return 0;
    // The driver reports the 3D table's total entries, and only an exact cube with an edge of at
    // least 2 is accepted: 4913 gives n = 17, while 4900 is refused.
    const int n = static_cast<int>(std::lround(std::cbrt(static_cast<double>(size))));
    if (n < 2 || n * n * n != size)
        return 0;
    std::vector<double> table(static_cast<size_t>(size) * 3);
    size_t at = 0;
    // The first component varies slowest and the third fastest, each stepping from 0 to 1 in steps
    // of 1 / (n - 1); three 8-byte doubles per entry make the size * 24 bytes sent.
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b)
            for (int c = 0; c < n; ++c) {
                table[at++] = static_cast<double>(a) / (n - 1);
                table[at++] = static_cast<double>(b) / (n - 1);
                table[at++] = static_cast<double>(c) / (n - 1);
            }
    return driver->Set3DLUT(this, table.data(), size * 24);
}

int CIntelControlDisplay::ResetColor()
{
    ColorMathDisplay* engine = ColorMath();
    if (!engine)
        return 0;
    const int mode = ColorMathMode();
    // Modes 0 and 2 reset the hardware matrix, a linear ramp (entry i is i * 257, so 255 maps to
    // 65535) and the identity 3D table, each result ignored; the engine's ramp follows in every
    // mode, and the call returns 1 once an engine exists.
    if (mode == 0 || mode == 2) {
        const double identity[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        const sColorRecord record = matrixRecord(identity);
        SetDisplayGamutAndWhitePoint(&record);
        VMKSDK::GammaRampRecord ramp{};
        for (auto& channel : ramp.ramp)
            for (int i = 0; i < kRampEntries; ++i)
                channel[i] = static_cast<WORD>(i * 257);
        SetDisplayGamma(&ramp, 0);
        TestHW3DLUT();
    }
    engine->ApplyGammaRamp();
    return 1;
}
