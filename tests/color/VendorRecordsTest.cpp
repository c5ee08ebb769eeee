// The records each vendor engine hands its driver, byte for byte where the layout is fixed.
#include "FakeColorDisplay.h"

#include "support/TestEdids.h"

#include <color/ATIColorMathDisplay.h>
#include <color/IntelColorMathDisplay.h>
#include <color/NVidiaColorMathDisplay.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

const sColorMatrix kIdentity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
// Rows and columns out of [0, 1] and out of symmetry, to see clamping and transposition.
const sColorMatrix kSkewed{{{0.9, 0.1, -0.2}, {0.0, 1.2, 0.3}, {0.4, 0.5, 0.6}}};

// Keeps a value within [0, 1], as the vendor records are expected to store matrix entries.
double clamped(double v)
{
    return v < 0 ? 0 : v > 1 ? 1 : v;
}

// Bytes of a record from an offset on, all zero.
bool zeroFrom(const void* record, size_t from, size_t size)
{
    // Checks the bytes in [from, size) of the record.
    const auto* bytes = static_cast<const unsigned char*>(record);
    for (size_t i = from; i < size; ++i)
        if (bytes[i] != 0)
            return false;
    return true;
}

TEST(VendorRecordsTest, IntelAndBaseReportTheMatrixAsNineDoubles)
{
    IntelColorMathDisplay engine(nullptr, "");
    engine.Init(0);
    unsigned char buffer[72];
    std::memset(buffer, 0xAB, sizeof(buffer));
    // The record is nine doubles, 72 bytes, so 71 is refused. A null buffer is refused too, and
    // buffer[0] still holding 0xAB shows that a failed call writes nothing.
    EXPECT_FALSE(engine.GetVendorRecord(buffer, 71)) << "a buffer too small for the record";
    EXPECT_FALSE(engine.GetVendorRecord(nullptr, 72));
    EXPECT_EQ(buffer[0], 0xAB);

    ASSERT_TRUE(engine.GetVendorRecord(buffer, 72));
    double values[9];
    std::memcpy(values, buffer, sizeof(values));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(values[i], i % 4 == 0 ? 1.0 : 0.0) << i;
    // 1.0 as a little-endian double.
    const unsigned char one[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    // Compares raw bytes, so the record has the host's little-endian layout.
    EXPECT_EQ(std::memcmp(buffer, one, 8), 0);
}

TEST(VendorRecordsTest, NvidiaReportsMatrixAndWhitePoint)
{
    NVidiaColorMathDisplay engine(nullptr, "");
    engine.Init(0);
    unsigned char buffer[96];
    EXPECT_FALSE(engine.GetVendorRecord(buffer, 95));
    // The 96 bytes hold nine doubles (72), then three floats of white at 72 to 83, then zeros up
    // to 96.
    ASSERT_TRUE(engine.GetVendorRecord(buffer, sizeof(buffer)));
    double matrix[9];
    std::memcpy(matrix, buffer, sizeof(matrix));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(matrix[i], i % 4 == 0 ? 1.0 : 0.0) << i;
    float white[3];
    std::memcpy(white, buffer + 72, sizeof(white));
    // The white is D65's XYZ stored as float.
    EXPECT_EQ(white[0], 0.95047f);
    EXPECT_EQ(white[1], 1.0f);
    EXPECT_EQ(white[2], 1.08883f);
    EXPECT_TRUE(zeroFrom(buffer, 84, 96));
}

TEST(VendorRecordsTest, AmdReportsChromaticitiesAndTheDefaultWhite)
{
    ATIColorMathDisplay engine(nullptr, "");
    engine.Init(0);
    sXyRecord record{};
    EXPECT_FALSE(engine.GetVendorRecord(&record, sizeof(record) - 1));
    ASSERT_TRUE(engine.GetVendorRecord(&record, sizeof(record)));
    // Without an EDID the native primaries are sRGB's, seen under D65.
    EXPECT_NEAR(record.redX, 0.64, 1e-4);
    EXPECT_NEAR(record.redY, 0.33, 1e-4);
    EXPECT_NEAR(record.greenX, 0.30, 1e-4);
    EXPECT_NEAR(record.greenY, 0.60, 1e-4);
    EXPECT_NEAR(record.blueX, 0.15, 1e-4);
    EXPECT_NEAR(record.blueY, 0.06, 1e-4);
    // No white was set: 6500 K of the drivers' table.
    EXPECT_NEAR(record.whiteX, 0.3129, 1e-7);
    EXPECT_NEAR(record.whiteY, 0.3293, 1e-7);
    EXPECT_EQ(engine.WhitePoint().X, 0.95019746f);
    EXPECT_EQ(engine.WhitePoint().Y, 1.0f);
    EXPECT_NEAR(engine.WhitePoint().Z, (1 - 0.3129 - 0.3293) / 0.3293, 1e-6);
}

TEST(VendorRecordsTest, AmdReportsABalancedWhiteOnceNormalised)
{
    ATIColorMathDisplay engine(nullptr, "");
    engine.Init(0);
    // Native RGB white seen under D65 is D65: x 0.3127, y 0.3290 of the table's XYZ.
    engine.SetWhiteBalance(1.0f, 1.0f, 1.0f);
    const double sum = 0.95047 + 1.0 + 1.08883;
    EXPECT_NEAR(engine.WhitePoint().X, 0.95047, 1e-6);
    sXyRecord record{};
    ASSERT_TRUE(engine.GetVendorRecord(&record, sizeof(record)));
    EXPECT_NEAR(record.whiteX, 0.95047 / sum, 1e-6);
    EXPECT_NEAR(record.whiteY, 1.0 / sum, 1e-6);
    EXPECT_EQ(engine.WhitePoint().Y, 1.0f);
    EXPECT_NEAR(engine.WhitePoint().Z, 1.08883, 1e-5);
}

TEST(VendorRecordsTest, NvidiaColourControlRecord)
{
    NVidiaColorMathDisplay engine(nullptr, "");
    engine.Init(0);
    for (const sColorMatrix* in : {&kIdentity, &kSkewed}) {
        sColorRecord record;
        // Filling with 0xCD shows any byte the builder leaves unwritten.
        std::memset(&record, 0xCD, sizeof(record));
        ASSERT_EQ(engine.BuildVendorMatrix(in, &record), 1);
        EXPECT_EQ(record.gamutReference, 0);
        EXPECT_TRUE(zeroFrom(record.reserved, 0, sizeof(record.reserved)));
        const sNvColorControl& nv = record.body.nvidia;
        // The low 16 bits of version hold the structure's size and the high 16 bits hold 2.
        EXPECT_EQ(nv.version & 0xFFFF, sizeof(sNvColorControl));
        EXPECT_EQ(nv.version >> 16, 2u);
        EXPECT_EQ(nv.formatA, 3);
        EXPECT_EQ(nv.formatB, 3);
        EXPECT_EQ(nv.flagA, 1u);
        EXPECT_EQ(nv.flagB, 1u);
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 4; ++c) {
                EXPECT_EQ(nv.matrixA[r][c], r == c ? 1.0f : 0.0f);
                // matrixB is the input transposed and clamped, with a zero fourth column. For the
                // skewed matrix, m[0][2] = -0.2 lands in matrixB[2][0] as 0, and m[1][1] = 1.2
                // becomes 1.
                const double expected = c == 3 ? 0.0 : clamped(in->m[c][r]);  // transposed
                EXPECT_EQ(nv.matrixB[r][c], float(expected)) << r << c;
            }
        }
        EXPECT_EQ(nv.decodingTable, nullptr);
        EXPECT_EQ(nv.rampTable, nullptr);
        // Everything from decodingTable to the end of the record, pointers included, must be zero.
        EXPECT_TRUE(zeroFrom(&record, offsetof(sColorRecord, body) + offsetof(sNvColorControl, decodingTable),
                             sizeof(record)));
    }
    // The 32-bit driver sees the version word 0x2008C at byte 16.
    if (sizeof(void*) == 4) {
        sColorRecord record{};
        engine.BuildVendorMatrix(&kIdentity, &record);
        const unsigned char version[4] = {0x8C, 0x00, 0x02, 0x00};
        EXPECT_EQ(std::memcmp(reinterpret_cast<const unsigned char*>(&record) + 16, version, 4), 0);
    }
}

TEST(VendorRecordsTest, IntelColourSpaceConversionRecord)
{
    IntelColorMathDisplay engine(nullptr, "");
    engine.Init(0);
    for (const sColorMatrix* in : {&kIdentity, &kSkewed}) {
        sColorRecord record;
        std::memset(&record, 0xCD, sizeof(record));
        ASSERT_EQ(engine.BuildVendorMatrix(in, &record), 1);
        const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
        // Layout: bytes 0 to 15 are zero, an int32 enable is at 16, bytes 20 to 59 are zero,
        // matrix B is nine floats at 60 to 95, bytes 96 to 103 are zero, an int32 flag is at 104,
        // and everything from 108 on is zero.
        EXPECT_TRUE(zeroFrom(bytes, 0, 16));
        std::int32_t enable, flag;
        std::memcpy(&enable, bytes + 16, 4);
        std::memcpy(&flag, bytes + 104, 4);
        EXPECT_EQ(enable, 1);
        EXPECT_EQ(flag, 1);
        EXPECT_TRUE(zeroFrom(bytes + 20, 0, 40)) << "the reserved word and matrix A";
        float matrixB[9];
        std::memcpy(matrixB, bytes + 60, sizeof(matrixB));
        for (int c = 0; c < 3; ++c)
            for (int r = 0; r < 3; ++r)
                EXPECT_EQ(matrixB[c * 3 + r], float(clamped(in->m[r][c]))) << "column order " << r << c;
        EXPECT_TRUE(zeroFrom(bytes + 96, 0, 8));
        EXPECT_TRUE(zeroFrom(&record, 108, sizeof(record)));
    }
}

struct AmdGamut {
    std::int32_t white[2], red[2], green[2], blue[2];
};

AmdGamut gamutOf(const sColorRecord& record)
{
    const sAdlGamutData& g = record.body.amd;
    // Collects the four xy pairs in the order white, red, green, blue.
    return {{g.whiteX, g.whiteY}, {g.redX, g.redY}, {g.greenX, g.greenY}, {g.blueX, g.blueY}};
}

TEST(VendorRecordsTest, AmdGamutRecordOfTheIdentity)
{
    ATIColorMathDisplay engine(nullptr, "");
    engine.Init(0);
    sColorRecord record;
    std::memset(&record, 0xCD, sizeof(record));
    ASSERT_EQ(engine.BuildVendorMatrix(&kIdentity, &record), 1) << "gamut mode 64 after Init: sRGB";
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    // Read as little-endian int32 words, the head is 1, three zeros, 3, 16, 16.
    const unsigned char head[28] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 16, 0, 0, 0, 16, 0, 0, 0};
    EXPECT_EQ(std::memcmp(bytes, head, sizeof(head)), 0);
    // sRGB's primaries as single-precision values, in 1/10000 cut toward zero: 0.64f lies just
    // below 0.64 and gives 6399, 0.06f gives 599.
    const AmdGamut g = gamutOf(record);
    EXPECT_EQ(g.red[0], 6399);
    EXPECT_EQ(g.red[1], 3300);
    EXPECT_EQ(g.green[0], 3000);
    EXPECT_EQ(g.green[1], 6000);
    EXPECT_EQ(g.blue[0], 1500);
    EXPECT_EQ(g.blue[1], 599);
    EXPECT_NEAR(g.white[0], 3127, 1);
    EXPECT_NEAR(g.white[1], 3290, 1);
    EXPECT_TRUE(zeroFrom(&record, 60, sizeof(record)));

    // A matrix that swaps the first two primaries swaps red and green.
    const sColorMatrix swapped{{{0, 1, 0}, {1, 0, 0}, {0, 0, 1}}};
    // Swapping the first two columns of the matrix puts green's x (3000) in red and red's (6399)
    // in green, and leaves blue unchanged.
    ASSERT_EQ(engine.BuildVendorMatrix(&swapped, &record), 1);
    const AmdGamut s = gamutOf(record);
    EXPECT_EQ(s.red[0], 3000);
    EXPECT_EQ(s.green[0], 6399);
    EXPECT_EQ(s.blue[1], 599);
}

TEST(VendorRecordsTest, AmdGamutRecordOverTheMonitorsPrimaries)
{
    const std::vector<unsigned char> edid = test::edidBytes("021_Dell_DEL40EE");
    test::FakeColorDisplay display;
    // The chromaticity texts carry three decimals, which is what the engine parses.
    display.chromaticities = test::chromaticityTexts(edid);
    ATIColorMathDisplay engine(&display, "");
    engine.Init(0);
    // Mode 0 succeeds only because the display supplies chromaticities.
    ASSERT_EQ(engine.SetGamutMode(0), 1);
    sColorRecord record{};
    ASSERT_EQ(engine.BuildVendorMatrix(&kIdentity, &record), 1);
    const AmdGamut g = gamutOf(record);
    // The texts round each coordinate to thousandths, so the record holds that value times 10000.
    // For example, 0.6406 becomes 6410.
    const auto units = [](double coordinate) { return std::round(coordinate * 1000) * 10; };
    EXPECT_NEAR(g.red[0], units(test::edidCoordinate(edid, 27, 25, 6)), 1);
    EXPECT_NEAR(g.red[1], units(test::edidCoordinate(edid, 28, 25, 4)), 1);
    EXPECT_NEAR(g.blue[0], units(test::edidCoordinate(edid, 31, 26, 6)), 1);
    // White y takes its low bits from byte 26 with shift 0.
    EXPECT_NEAR(g.white[1], units(test::edidCoordinate(edid, 34, 26, 0)), 1);
}

TEST(VendorRecordsTest, AmdGamutRecordWithoutPrimariesReportsFailure)
{
    ATIColorMathDisplay noEdid(nullptr, "");
    noEdid.Init(0);
    for (int mode : {0, 5}) {
        // The return of SetGamutMode is ignored here. What is tested is that the build fails
        // without primaries.
        noEdid.SetGamutMode(mode);
        sColorRecord record;
        std::memset(&record, 0xCD, sizeof(record));
        EXPECT_EQ(noEdid.BuildVendorMatrix(&kIdentity, &record), 0) << mode;
        // On failure gamutReference is 1, and the coordinates are zeroed rather than left as the
        // 0xCD fill.
        EXPECT_EQ(record.gamutReference, 1);
        const AmdGamut g = gamutOf(record);
        EXPECT_EQ(g.red[0], 0) << "no number made of nothing";
        EXPECT_EQ(g.white[1], 0);
    }
}

} // namespace
