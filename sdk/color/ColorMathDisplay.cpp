/*
 * Builds the colour-space matrices of one monitor and holds its colour state. Chromaticities pass
 * through ComputeRgbToXyz into working matrices, white and scale, which BuildSpace copies into a
 * space along with its adaptations to each reference white. The native space must be built before
 * sRGB and Adobe RGB, because their native-white adaptation reads nativeWhite_. Init resets the
 * state, reads EDID primaries from the owner and derives the emulation matrices; after that,
 * SetWhiteBalance and the matrix selectors feed the vendor records.
 */
#include "ColorMathDisplay.h"

#include "IColorMathOwner.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

// The reference whites (Y = 1) in the index order of ReferenceWhite, without the native one.
// They are single-precision constants, widened where the arithmetic is double.
constexpr float kReferenceWhites[kWhiteNative][3] = {
    {1.0985f, 1.0f, 0.35585f},   // A
    {1.00962f, 1.0f, 0.6435f},   // F11
    {0.99186f, 1.0f, 0.67393f},  // F2
    {0.99072f, 1.0f, 0.85223f},  // B
    {0.96422f, 1.0f, 0.82521f},  // D50
    {1.0f, 1.0f, 1.0f},          // E
    {0.95682f, 1.0f, 0.92149f},  // D55
    {0.95041f, 1.0f, 1.08747f},  // F7
    {0.95047f, 1.0f, 1.08883f},  // D65
    {0.98074f, 1.0f, 1.18232f},  // C
    {0.94972f, 1.0f, 1.22638f},  // D75
};

// Same values as the D65 row of the reference table; Init restores the white point to it.
constexpr sWhitePoint kD65WhitePoint{0.95047f, 1.0f, 1.08883f};

constexpr sColorFloatMatrix kFloatIdentity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Narrows each entry to float; Widened does the reverse.
sColorFloatMatrix toFloat(const sColorMatrix& m)
{
    sColorFloatMatrix out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = float(m.m[r][c]);
    return out;
}

// The Y of each entry is dropped, since the matrix builders use only x and y.
sXyRecord xyOf(const sXyYBlock& block)
{
    return {block.red.x, block.red.y, block.green.x, block.green.y,
            block.blue.x, block.blue.y, block.white.x, block.white.y};
}

// The value after a key ("Rx 0.640" -> 0.640): five characters from three after the key's
// start; 0 when the key is missing or the text is no number.
float chromaticityValue(const std::string& text, const char* key)
{
    // For "Rx 0.640 - Ry 0.330" and key "Ry", found at 11, the five characters from 14 are
    // "0.330"; only the first match counts.
    const size_t at = text.find(key);
    if (at == std::string::npos || at + 3 > text.size())
        return 0.0f;
    const std::string value = text.substr(at + 3, 5);
    const double parsed = std::strtod(value.c_str(), nullptr);
    return std::isfinite(parsed) ? float(parsed) : 0.0f;
}

} // namespace

// The index and device name are read from the owner once, here; later changes reach the engine
// only through SetDeviceName.
ColorMathDisplay::ColorMathDisplay(IColorMathOwner* owner, std::string name, int formatA, int formatB)
    : formatA_(formatA), formatB_(formatB), owner_(owner), name_(std::move(name))
{
    ClearColorRecord(vendorRecord_);
    if (owner_) {
        displayIndex_ = owner_->ColorMathDisplayIndex();
        deviceName_ = owner_->ColorMathDeviceName();
    }
}

ColorMathDisplay::~ColorMathDisplay() = default;

int ColorMathDisplay::Init(int mode)
{
    initMode_ = mode;
    currentMatrix_ = kFloatIdentity;
    reportedMatrix_ = {};
    // With mode 64, the ATI records use the sRGB primaries until SetGamutMode changes it.
    gamutMode_ = 64;
    nativePrimaries_ = {};
    requestedPrimaries_ = {};
    whitePoint_ = kD65WhitePoint;
    ClearColorRecord(vendorRecord_);
    clampedMatrix_ = {};
    whiteChanged_ = false;

    srgb_ = {};
    adobe_ = {};
    native_ = {};
    srgbScale_ = srgbScaleInverse_ = nativeScale_ = nativeScaleInverse_ = {};
    nativeWhite_ = workingWhite_ = {};
    srgbEmulation_ = adobeEmulation_ = {};
    outputRamp_ = {};
    amdGamutRgbToXyz_ = amdGamutXyzToRgb_ = {};
    // i * 257 stretches 0..255 onto 0..65535, so 255 gives 65535 and 128 gives 32896.
    for (int channel = 0; channel < 3; ++channel)
        for (int i = 0; i < 256; ++i)
            baseRamp_.channel[channel][i] = WORD(i * 257);

    SetStandardPrimaries();

    // The native space needs the monitor's own primaries; without usable ones (no EDID, or
    // chromaticities that make no colour space) it is taken as sRGB, so that every matrix that
    // derives from it stays a number.
    if (owner_) {
        for (int which = 0; which < 4; ++which) {
            const std::string text = owner_->ColorMathChromaticity(which);
            if (!text.empty())
                ParsePrimaries(which, text);
        }
    }
    // Missing texts leave zeros, so a white y of 0 makes the EDID build fail and the sRGB
    // primaries are used instead.
    const sXyRecord edidPrimaries = xyOf(nativePrimaries_);
    if (!BuildNativeSpace(&edidPrimaries))
        BuildNativeSpace(&srgbXy_);
    BuildSrgbSpace(&srgbXy_);
    BuildAdobeRgbSpace(&adobeXy_);

    sColorMatrix emulation{};
    // The native D65-adapted inverse times sRGB's RGB-to-XYZ takes sRGB RGB to XYZ and then to
    // native RGB, so native_ must already be built.
    TransformColumns(&srgb_.rgbToXyz, &native_.adaptedInverse[kWhiteD65], &emulation);
    srgbEmulation_ = toFloat(emulation);
    TransformColumns(&adobe_.rgbToXyz, &native_.adaptedInverse[kWhiteD65], &emulation);
    adobeEmulation_ = toFloat(emulation);
    return 1;
}

bool ColorMathDisplay::ComputeRgbToXyz(sColorMatrix* out, const double red[2], double greenX, double greenY,
                                       double blueX, double blueY, double whiteX, double whiteY)
{
    if (!out || !red || whiteY == 0.0)
        return false;
    // The white as XYZ with Y = 1: x 0.3127 and y 0.329 give (0.9505, 1, 1.0891).
    const sColorVector white{{whiteX / whiteY, whiteY / whiteY, (1.0 - (whiteY + whiteX)) / whiteY}};
    for (double value : white.v)
        if (!std::isfinite(value))
            return false;

    const double xs[3] = {red[0], greenX, blueX};
    const double ys[3] = {red[1], greenY, blueY};
    sColorMatrix primaries{};
    for (int i = 0; i < 3; ++i) {
        const sColorVector column{{xs[i], ys[i], 1.0 - (xs[i] + ys[i])}};
        SetMatrixColumn(&primaries, i, &column);
    }
    sColorMatrix inverse{};
    if (!InvertMatrix(&inverse, &primaries))
        return false;
    // The white must be a positive mix of the primaries, or they describe no display.
    sColorVector scale{};
    // The scale solves primaries times scale = white, so once the columns are scaled, RGB 1, 1, 1
    // maps onto the white.
    MultiplyMatrixVector(&scale, &inverse, &white);
    for (double s : scale.v)
        if (!(s > 0.0) || !std::isfinite(s))
            return false;

    // Working state is written only after every check has passed, so a failure leaves the last
    // good white and scale.
    workingWhite_ = white;
    workingScale_ = {};
    for (int i = 0; i < 3; ++i)
        workingScale_.m[i][i] = scale.v[i];
    // The scale is diagonal with positive entries, so its inverse is 1/scale on each diagonal
    // entry.
    InvertMatrix(&workingScaleInverse_, &workingScale_);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            primaries.m[r][c] *= scale.v[c];
    *out = primaries;
    return true;
}

bool ColorMathDisplay::ComputeMatricesFromXy(const sXyRecord* primaries)
{
    // Cleared first, so a failure leaves zero matrices rather than those of earlier primaries.
    workingRgbToXyz_ = {};
    workingXyzToRgb_ = {};
    if (!primaries)
        return false;
    const double red[2] = {primaries->redX, primaries->redY};
    if (!ComputeRgbToXyz(&workingRgbToXyz_, red, primaries->greenX, primaries->greenY, primaries->blueX,
                         primaries->blueY, primaries->whiteX, primaries->whiteY))
        return false;
    return InvertMatrix(&workingXyzToRgb_, &workingRgbToXyz_);
}

bool ColorMathDisplay::ComputeMatricesFromXyY(const sXyYBlock* primaries)
{
    if (!primaries) {
        workingRgbToXyz_ = workingXyzToRgb_ = {};
        return false;
    }
    const sXyRecord xy = xyOf(*primaries);
    return ComputeMatricesFromXy(&xy);
}

void ColorMathDisplay::SetStandardPrimaries()
{
    srgbXy_ = {0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f, 0.3127f, 0.329f};
    adobeXy_ = {0.64f, 0.33f, 0.21f, 0.71f, 0.15f, 0.06f, 0.3127f, 0.329f};
    srgbXyY_ = {{0.64f, 0.33f, 0.2126f}, {0.30f, 0.60f, 0.7152f}, {0.15f, 0.06f, 0.0722f}, {0.3127f, 0.329f, 1.0f}};
}

// index must be in 0..kWhiteNative; kWhiteNative answers nativeWhite_, which stays zero until
// BuildNativeSpace succeeds.
sColorVector ColorMathDisplay::ReferenceWhiteXyz(int index) const
{
    if (index == kWhiteNative)
        return nativeWhite_;
    return {{kReferenceWhites[index][0], kReferenceWhites[index][1], kReferenceWhites[index][2]}};
}

// A sum of 0, or an infinite or NaN quotient, gives 0, so black reports chromaticity 0.
double ColorMathDisplay::Chromaticity(double part, double X, double Y, double Z)
{
    const double sum = X + Y + Z;
    const double value = part / sum;
    return sum != 0.0 && std::isfinite(value) ? value : 0.0;
}

sColorMatrix ColorMathDisplay::Widened(const sColorFloatMatrix& m)
{
    sColorMatrix out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            out.m[r][c] = m.m[r][c];
    return out;
}

bool ColorMathDisplay::BuildSpace(const sXyRecord* primaries, sColorSpace& space, bool nativeSpace)
{
    if (!ComputeMatricesFromXy(primaries))
        return false;
    space.rgbToXyz = workingRgbToXyz_;
    space.xyzToRgb = workingXyzToRgb_;
    for (int k = 0; k < kReferenceWhiteCount; ++k) {
        // For sRGB and Adobe RGB, kWhiteNative instead adapts to nativeWhite_ through
        // ReferenceWhiteXyz.
        if (k == kWhiteNative && nativeSpace) {
            // The native space seen under its own white is itself.
            space.adapted[k] = space.rgbToXyz;
            continue;
        }
        const sColorVector white = ReferenceWhiteXyz(k);
        // Adaptation starts from this space's own white, which ComputeMatricesFromXy left in
        // workingWhite_.
        AdaptMatrix(&space.rgbToXyz, &workingWhite_, &space.adapted[k], &white);
    }
    for (int k = 0; k < kReferenceWhiteCount; ++k)
        InvertMatrix(&space.adaptedInverse[k], &space.adapted[k]);
    return true;
}

bool ColorMathDisplay::BuildNativeSpace(const sXyRecord* primaries)
{
    if (!BuildSpace(primaries, native_, true))
        return false;
    // Copied at once, because the next conversion overwrites the working scale and white.
    nativeScale_ = workingScale_;
    nativeScaleInverse_ = workingScaleInverse_;
    nativeWhite_ = workingWhite_;
    nativeXy_ = *primaries;
    return true;
}

bool ColorMathDisplay::BuildNativeSpaceXyY(const sXyYBlock* primaries)
{
    if (!primaries)
        return false;
    const sXyRecord xy = xyOf(*primaries);
    return BuildNativeSpace(&xy);
}

bool ColorMathDisplay::BuildSrgbSpace(const sXyRecord* primaries)
{
    if (!BuildSpace(primaries, srgb_, false))
        return false;
    srgbScale_ = workingScale_;
    srgbScaleInverse_ = workingScaleInverse_;
    return true;
}

bool ColorMathDisplay::BuildAdobeRgbSpace(const sXyRecord* primaries)
{
    return BuildSpace(primaries, adobe_, false);
}

void ColorMathDisplay::SelectColorMatrix(std::uint8_t mode)
{
    switch (mode) {
    case 0:
    case 3:
        currentMatrix_ = kFloatIdentity;
        break;
    case 1:
        currentMatrix_ = adobeEmulation_;
        break;
    case 2:
        currentMatrix_ = srgbEmulation_;
        break;
    default:
        break;
    }
}

bool ColorMathDisplay::SetWhiteMode(int mode)
{
    whiteMode_ = mode;
    return true;
}

void ColorMathDisplay::SetWhiteBalance(float red, float green, float blue)
{
    const sColorVector rgb{{red, green, blue}};
    sColorVector xyz{};
    // Uses the native matrix adapted to D65, which maps RGB 1, 1, 1 to the D65 white, about x
    // 0.3127 and y 0.329.
    ConvertRgbToXyz(&rgb, &native_.adapted[kWhiteD65], &xyz);
    whitePoint_ = {float(xyz.v[0]), float(xyz.v[1]), float(xyz.v[2])};
    // The flag stays set until ATIColorMathDisplay::GetVendorRecord hands the white over.
    whiteChanged_ = true;
    whiteX_ = float(Chromaticity(xyz.v[0], xyz.v[0], xyz.v[1], xyz.v[2]));
    whiteY_ = float(Chromaticity(xyz.v[1], xyz.v[0], xyz.v[1], xyz.v[2]));
}

void ColorMathDisplay::SetColorMatrixAndWhite(const sColorMatrix* m, const sColorVector* rgb)
{
    // If either pointer is null nothing changes; otherwise the matrix is narrowed to float before
    // the white is set.
    if (!m || !rgb)
        return;
    currentMatrix_ = toFloat(*m);
    SetWhiteBalance(float(rgb->v[0]), float(rgb->v[1]), float(rgb->v[2]));
}

int ColorMathDisplay::GetTypeCount(int type)
{
    static constexpr int kCounts[] = {2, 3, 5, 1, 2, 2, 3, 4, 2, 3, 6, 5, 0, 7, 8};
    // Types outside 0..14 give 0, so type 14 gives 8 and type 15 gives 0.
    return type >= 0 && type < int(std::size(kCounts)) ? kCounts[type] : 0;
}

int ColorMathDisplay::SetTransferType(int type)
{
    transferType_ = type;
    return 1;
}

int ColorMathDisplay::ParsePrimaries(int which, std::string text)
{
    static constexpr const char* kKeys[4][2] = {{"Rx", "Ry"}, {"Gx", "Gy"}, {"Bx", "By"}, {"Wx", "Wy"}};
    sXyY* const targets[4] = {&nativePrimaries_.red, &nativePrimaries_.green, &nativePrimaries_.blue,
                              &nativePrimaries_.white};
    // An index outside 0..3 leaves the block unchanged, and every path returns 0.
    if (which < 0 || which > 3)
        return 0;
    targets[which]->x = chromaticityValue(text, kKeys[which][0]);
    targets[which]->y = chromaticityValue(text, kKeys[which][1]);
    return 0;
}

int ColorMathDisplay::GetNativePrimaries(sXyYBlock* out) const
{
    // Returns 1 even when out is null.
    if (out)
        *out = nativePrimaries_;
    return 1;
}

int ColorMathDisplay::SetNativePrimaries(const sXyYBlock* primaries)
{
    // A null pointer stores an all-zero block.
    requestedPrimaries_ = primaries ? *primaries : sXyYBlock{};
    return 1;
}

void ColorMathDisplay::SetDeviceName(const std::string& name)
{
    deviceName_ = name;
}

int ColorMathDisplay::SetName(const std::string& name)
{
    name_ = name;
    return 1;
}

int ColorMathDisplay::SetAuxName(const std::string& name)
{
    auxName_ = name;
    return 1;
}

void ColorMathDisplay::NoteReportedMatrix()
{
    reportedMatrix_ = currentMatrix_;
}

bool ColorMathDisplay::GetVendorRecord(void* out, unsigned size)
{
    if (!out || size < sizeof(sColorMatrix))
        return false;
    // The base record is the current matrix widened to double, and reading it also records that
    // matrix as the reported one.
    NoteReportedMatrix();
    const sColorMatrix record = Widened(currentMatrix_);
    std::memcpy(out, &record, sizeof(record));
    return true;
}

int ColorMathDisplay::SetGamutMode(int mode)
{
    // The base engine has no gamut modes, so mode is ignored and 0 is returned.
    return 0;
}
