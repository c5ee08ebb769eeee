#pragma once
// The colour model of one monitor: RGB <-> XYZ for sRGB, Adobe RGB (1998) and the monitor's
// native primaries, Bradford adaptation to twelve reference whites, a current colour matrix and
// white point, correlated colour temperature, transfer functions, the monitor's GDI gamma ramp,
// and the colour records of the vendor drivers (built by the vendor subclasses).
//
// Not safe for concurrent use: it runs on the thread that calls its display.
#include "ColorRecord.h"
#include "ColorTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class IColorMathOwner;

// The reference whites, by rising colour temperature; the index of the adapted matrices.
enum ReferenceWhite : int {
    kWhiteA,
    kWhiteF11,
    kWhiteF2,
    kWhiteB,
    kWhiteD50,
    kWhiteE,
    kWhiteD55,
    kWhiteF7,
    kWhiteD65,
    kWhiteC,
    kWhiteD75,
    kWhiteNative,
    kReferenceWhiteCount
};

// One colour space: its matrices and their adaptations to every reference white.
struct sColorSpace {
    sColorMatrix rgbToXyz;
    sColorMatrix xyzToRgb;
    sColorMatrix adapted[kReferenceWhiteCount];         // RGB to XYZ seen under each white
    sColorMatrix adaptedInverse[kReferenceWhiteCount];  // their XYZ to RGB
};

// A white point in XYZ, single precision.
struct sWhitePoint {
    float X, Y, Z;
};

class ColorMathDisplay {
public:
    virtual ~ColorMathDisplay();
    ColorMathDisplay(const ColorMathDisplay&) = delete;
    ColorMathDisplay& operator=(const ColorMathDisplay&) = delete;

    // Initialises every table and space; the native space comes from the owner's EDID
    // primaries, or sRGB's when the display has none that make a colour space. Returns 1.
    int Init(int mode);
    std::uint8_t IsReady() const noexcept { return ready_; }

    // Matrix arithmetic. Matrices are m[row][column]; vectors are columns.
    static sColorVector* MultiplyMatrixVector(sColorVector* out, const sColorMatrix* m, const sColorVector* v);
    // False, with out untouched, for a matrix whose determinant is within 1e-6 of zero.
    static bool InvertMatrix(sColorMatrix* out, const sColorMatrix* in);
    static void SetMatrixColumn(sColorMatrix* m, int column, const sColorVector* v);
    // out = a b
    static void MultiplyMatrices(const sColorMatrix* a, const sColorMatrix* b, sColorMatrix* out);
    static sColorVector* ScaleVector(sColorVector* v, float factor);
    static void TransposeMatrix(const sColorMatrix* in, sColorMatrix* out);
    // out = m n
    static void TransformColumns(const sColorMatrix* n, const sColorMatrix* m, sColorMatrix* out);
    // out = m rgb
    static void ConvertRgbToXyz(const sColorVector* rgb, const sColorMatrix* m, sColorVector* out);
    // Limits the nine values to [0, 1]; returns 1.
    static int ClampMatrix(sColorMatrix* m);
    // Bradford adaptation of one colour from one white to another.
    static void AdaptXyz(const sColorVector* sourceWhite, const sColorVector* xyz, const sColorVector* destinationWhite,
                         sColorVector* out);
    // The same for each column of an RGB-to-XYZ matrix.
    static void AdaptMatrix(const sColorMatrix* rgbToXyz, const sColorVector* sourceWhite, sColorMatrix* out,
                            const sColorVector* destinationWhite);
    // Correlated colour temperature by Robertson's method: 0 with kelvin written, -1 when the
    // colour is black or its chromaticity lies outside the table's isotherms.
    static int ComputeCct(const sColorVector* xyz, double* kelvin);

    // RGB-to-XYZ from chromaticities; also the working white and primaries scale. False, with
    // nothing written, when the white's y is 0 or the primaries are degenerate.
    bool ComputeRgbToXyz(sColorMatrix* out, const double red[2], double greenX, double greenY, double blueX,
                         double blueY, double whiteX, double whiteY);
    // The working matrices from a record's or block's chromaticities (Y is not used).
    bool ComputeMatricesFromXy(const sXyRecord* primaries);
    bool ComputeMatricesFromXyY(const sXyYBlock* primaries);

    // Building the three spaces with their adapted matrices; false when the primaries make none.
    void SetStandardPrimaries();
    bool BuildNativeSpace(const sXyRecord* primaries);
    bool BuildNativeSpaceXyY(const sXyYBlock* primaries);
    bool BuildSrgbSpace(const sXyRecord* primaries);
    bool BuildAdobeRgbSpace(const sXyRecord* primaries);

    // 0 or 3: identity, 1: Adobe RGB emulation, 2: sRGB emulation; other modes change nothing.
    void SelectColorMatrix(std::uint8_t mode);
    bool SetWhiteMode(int mode);
    // White point from native RGB (seen under D65); marks the white as changed.
    void SetWhiteBalance(float red, float green, float blue);
    void SetColorMatrixAndWhite(const sColorMatrix* m, const sColorVector* rgb);
    static int GetTypeCount(int type);

    // Transfer functions. The float forms work in single precision.
    float EncodeRec709(float x) const;
    float EncodeGamma(float x) const;
    float EncodeSrgb(float x) const;
    float EncodeDisplayGamma(float x) const;
    void EncodeRec709Vector(sColorVector* v) const;
    void EncodeGammaVector(sColorVector* v) const;
    void EncodeSrgbVector(sColorVector* v) const;
    void EncodeDisplayGammaVector(sColorVector* v) const;
    // Each entry through the transfer of type 0 (display gamma), 2 (sRGB), 3 (fixed gamma) or
    // 4 (Rec. 709); other types copy.
    void EncodeMatrix(const sColorMatrix* in, int type, sColorMatrix* out) const;
    int SetTransferType(int type);
    static double SrgbToLinear(double x);
    static double LinearToSrgb(double x);
    // sign(a) |a|^(1/b)
    static double SignedRoot(double a, double b);

    // The monitor's GDI gamma ramp: the base ramp to the device; SetDeviceGammaRamp's result,
    // 0 when no device context could be opened.
    int ApplyGammaRamp();
    // Identity matrix, base ramp and the white of the white mode, then the device ramp.
    void RestoreDefaultRamp();

    // Presets. No preset store exists, so there are no names, no index and nothing to apply.
    void ApplyPreset(std::string name);
    int ApplyPresetRamp(std::string name);
    bool GetPresetNames(std::vector<std::string>& out);
    int GetPresetIndex(const std::string& name);
    int GetCurrentPresetName(std::string& out);

    // One primary's x, y (which: 0 red, 1 green, 2 blue, 3 white) of the native primaries block,
    // from a text such as "Rx 0.640 - Ry 0.330"; a missing or unreadable value is stored as 0.
    int ParsePrimaries(int which, std::string text);
    int GetNativePrimaries(sXyYBlock* out) const;
    int SetNativePrimaries(const sXyYBlock* primaries);

    void SetDeviceName(const std::string& name);
    int SetName(const std::string& name);
    int SetAuxName(const std::string& name);

    // The colour record for the driver: false, with nothing written, when out is null or
    // smaller than the vendor's record.
    virtual bool GetVendorRecord(void* out, unsigned size);
    // The vendor's colour record for a colour matrix; 1 on success.
    virtual int BuildVendorMatrix(const sColorMatrix* in, sColorRecord* out) = 0;
    virtual int SetGamutMode(int mode);

    const sColorSpace& SrgbSpace() const noexcept { return srgb_; }
    const sColorSpace& AdobeRgbSpace() const noexcept { return adobe_; }
    const sColorSpace& NativeSpace() const noexcept { return native_; }
    // The primaries the native space was built from.
    const sXyRecord& NativeXy() const noexcept { return nativeXy_; }
    const sColorVector& NativeWhite() const noexcept { return nativeWhite_; }
    // Linear sRGB or Adobe RGB to linear native RGB.
    const sColorFloatMatrix& SrgbEmulation() const noexcept { return srgbEmulation_; }
    const sColorFloatMatrix& AdobeRgbEmulation() const noexcept { return adobeEmulation_; }
    const sColorFloatMatrix& CurrentColorMatrix() const noexcept { return currentMatrix_; }
    const sWhitePoint& WhitePoint() const noexcept { return whitePoint_; }
    const sGammaRamp& OutputRamp() const noexcept { return outputRamp_; }
    const sGammaRamp& BaseRamp() const noexcept { return baseRamp_; }
    const std::string& DeviceName() const noexcept { return deviceName_; }
    const std::string& Name() const noexcept { return name_; }
    int DisplayIndex() const noexcept { return displayIndex_; }

protected:
    // owner may be null (no device name, index 0, no EDID); formatA and formatB are the
    // vendor's colour-record settings.
    ColorMathDisplay(IColorMathOwner* owner, std::string name, int formatA, int formatB);

    // x or y of a colour: part / (X + Y + Z); 0 for black or a sum that gives no number.
    static double Chromaticity(double part, double X, double Y, double Z);
    static sColorMatrix Widened(const sColorFloatMatrix& m);
    // Copies the current colour matrix as the last reported one.
    void NoteReportedMatrix();

    // Working state of the last primaries converted.
    sColorMatrix workingRgbToXyz_{};
    sColorMatrix workingXyzToRgb_{};
    sColorVector workingWhite_{};

    sColorSpace native_{};
    sXyYBlock nativePrimaries_{};  // from the EDID's chromaticity texts
    sXyYBlock srgbXyY_{};
    sColorFloatMatrix currentMatrix_{};
    sWhitePoint whitePoint_{};
    float whiteX_ = 0;  // chromaticity of the white point; 0, 0 until a white is set
    float whiteY_ = 0;
    bool whiteChanged_ = false;  // set by SetWhiteBalance until the AMD record reports it
    int gamutMode_ = 0;
    int formatA_;
    int formatB_;
    sColorRecord vendorRecord_{};  // the record last built for the NVIDIA or Intel driver
    sColorMatrix clampedMatrix_{};
    sColorMatrix amdGamutRgbToXyz_{};  // the primaries the AMD record was last built from
    sColorMatrix amdGamutXyzToRgb_{};

private:
    bool BuildSpace(const sXyRecord* primaries, sColorSpace& space, bool nativeSpace);
    sColorVector ReferenceWhiteXyz(int index) const;
    int SetDeviceRamp();

    IColorMathOwner* owner_;  // the display that owns the engine; not owned
    int displayIndex_ = 0;
    std::string deviceName_;  // the display device of the gamma ramps
    std::string name_;        // the display's PnP id
    std::string auxName_;
    std::uint8_t ready_ = 1;
    int initMode_ = 0;
    int whiteMode_ = 0;
    int transferType_ = 0;
    float gamma_ = 2.19921875f;

    sColorSpace srgb_{};
    sColorSpace adobe_{};
    sColorMatrix srgbScale_{};
    sColorMatrix srgbScaleInverse_{};
    sColorMatrix nativeScale_{};
    sColorMatrix nativeScaleInverse_{};
    sColorMatrix workingScale_{};
    sColorMatrix workingScaleInverse_{};
    sColorVector nativeWhite_{};
    sColorFloatMatrix srgbEmulation_{};
    sColorFloatMatrix adobeEmulation_{};
    sColorFloatMatrix reportedMatrix_{};
    sGammaRamp outputRamp_{};
    sGammaRamp baseRamp_{};
    sXyYBlock requestedPrimaries_{};
    sXyRecord nativeXy_{};
    sXyRecord srgbXy_{};
    sXyRecord adobeXy_{};
};
