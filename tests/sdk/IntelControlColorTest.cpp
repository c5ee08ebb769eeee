// The control-library display's colour operations on the machine's pixel pipeline: the matrix
// block with hue and saturation, the gamma table resampled to and from the hardware's size
// (also above 4096 samples), the identity and saturation 3D tables, and what each operation
// answers when the library refuses or the output lacks a block.
#include "IntelControlTestMachine.h"

#include <DriverFactory.h>
#include <color/ColorMathDisplay.h>
#include <vendors/IntelControlNODDCDriver.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using test::IntelControlMachineOptions;

// A 256-entry ramp per channel of (i / 255)^gamma scaled to 65535 and rounded; gamma 1 gives i x
// 257, e.g. 128 -> 32896.
VMKSDK::GammaRampRecord rampOf(double gamma)
{
    VMKSDK::GammaRampRecord record{};
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            record.ramp[c][i] = static_cast<WORD>(std::lround(std::pow(i / 255.0, gamma) * 65535.0));
    return record;
}

// BT.601 luma and colour differences of an RGB triple.
struct Yuv {
    double y, u, v;
};
Yuv yuvOf(const double* rgb)
{
    return {0.299 * rgb[0] + 0.587 * rgb[1] + 0.114 * rgb[2], 0.436 * rgb[2] - 0.14713 * rgb[0] - 0.28886 * rgb[1],
            0.615 * rgb[0] - 0.51499 * rgb[1] - 0.10001 * rgb[2]};
}

class IntelControlColorTest : public test::IntelControlTestMachine {
protected:
    explicit IntelControlColorTest(const IntelControlMachineOptions& options = {})
        : IntelControlTestMachine(options)
    {
        // The constructor enumerates, then clears the calls so each test sees only its own.
        EXPECT_TRUE(enumerate());
        dell_ = controlDisplay(kDellPort);
        benq_ = controlDisplay(kBenqPort);
        EXPECT_NE(dell_, nullptr);
        library().clearCalls();
    }
    // The last configuration the library received; when none arrived, a failure is recorded and an
    // empty SetCall returned so the caller still has a value.
    sim::ControlLibrary::SetCall lastSet()
    {
        const auto calls = library().setCalls();
        EXPECT_FALSE(calls.empty());
        return calls.empty() ? sim::ControlLibrary::SetCall{} : calls.back();
    }

    CIntelControlDisplay* dell_ = nullptr;
    CIntelControlDisplay* benq_ = nullptr;
};

TEST_F(IntelControlColorTest, AGammaRampGoesOutAsThePlanarTableOfTheHardwaresSize)
{
    int count = 0;
    ASSERT_EQ(dell_->GetGammaLUTSize(&count), 1);
    // 3072 = 1024 samples x 3 channels.
    EXPECT_EQ(count, 3072);
    const VMKSDK::GammaRampRecord identity = rampOf(1.0);
    ASSERT_EQ(dell_->SetDisplayGamma(&identity, 0), 1);
    const auto set = lastSet();
    EXPECT_EQ(set.blockType, 1u);
    EXPECT_EQ(set.blockId, sim::ControlLibrary::kBlockId1dLut);
    EXPECT_EQ(set.flags, 0u);
    // The identity ramp is resampled from 256 to 1024 samples: channel c fills values c x 1024 to
    // c x 1024 + 1023, sample i holding i / 1023, checked every 31 samples.
    EXPECT_EQ(set.samplesPerChannel, 1024u);
    EXPECT_EQ(set.channels, 3u);
    ASSERT_EQ(set.values.size(), 3072u);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 1024; i += 31)
            EXPECT_NEAR(set.values[static_cast<size_t>(c * 1024 + i)], i / 1023.0, 1e-9) << c << " " << i;
    EXPECT_DOUBLE_EQ(set.values[3071], 1.0);
}

TEST_F(IntelControlColorTest, AGammaRampSetIsReadBackUnchanged)
{
    // A flat, a darkening and a brightening curve must each come back within 1 of 65535 after 256
    // -> 1024 -> 256 samples.
    for (double gamma : {1.0, 2.2, 0.45}) {
        SCOPED_TRACE(gamma);
        const VMKSDK::GammaRampRecord sent = rampOf(gamma);
        ASSERT_EQ(dell_->SetDisplayGamma(&sent, 0), 1);
        VMKSDK::GammaRampRecord back{};
        // With header bytes of 0x5A, the read must succeed whatever the header holds.
        std::memset(back.header, 0x5A, sizeof back.header);
        ASSERT_EQ(dell_->GetDisplayGamma(&back, 0), 1);
        for (int c = 0; c < 3; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_NEAR(back.ramp[c][i], sent.ramp[c][i], 1) << c << " " << i;
    }
}

TEST_F(IntelControlColorTest, TheGammaTableCrossesTheInterfaceInterleavedBothWays)
{
    // Red rises, green rises at half the slope, blue stays dark: planar and interleaved differ.
    std::vector<double> table(3072);
    for (int i = 0; i < 1024; ++i) {
        table[static_cast<size_t>(3 * i)] = i / 1023.0;
        table[static_cast<size_t>(3 * i + 1)] = i / 2046.0;
        table[static_cast<size_t>(3 * i + 2)] = 0.0;
    }
    // The length is in bytes: 3072 doubles x 8.
    ASSERT_EQ(dell_->SetGammaLUT(table.data(), static_cast<int>(table.size() * 8)), 1);
    const std::vector<double> planar = library().current1dLut("dell");
    ASSERT_EQ(planar.size(), 3072u);
    // The library holds the table planar: red ends at 1023 with 1.0, green at 2047 with 1023 /
    // 2046 = 0.5, blue at 3071 with 0.
    EXPECT_DOUBLE_EQ(planar[1023], 1.0);
    EXPECT_DOUBLE_EQ(planar[2047], 0.5);
    EXPECT_DOUBLE_EQ(planar[3071], 0.0);
    std::vector<double> back(3072, -1.0);
    int length = static_cast<int>(back.size() * 8);
    ASSERT_EQ(dell_->GetGammaLUT(back.data(), &length), 1);
    // The read turns it back into the interleaved order, equal value for value.
    EXPECT_EQ(back, table);
}

TEST_F(IntelControlColorTest, AGammaLutOfAnotherLengthIsRefused)
{
    std::vector<double> table(3072 + 1, 0.5);
    // The whole part of length / 8 counts: seven spare bytes are accepted.
    EXPECT_EQ(dell_->SetGammaLUT(table.data(), 3072 * 8 + 7), 1);
    EXPECT_EQ(dell_->SetGammaLUT(table.data(), 3071 * 8), 0);
    EXPECT_EQ(dell_->SetGammaLUT(table.data(), 3073 * 8), 0);
    int length = 3071 * 8;
    // A read with room for only 3071 doubles fails too.
    EXPECT_EQ(dell_->GetGammaLUT(table.data(), &length), 0);
    // Only the first, accepted table reached the library.
    EXPECT_EQ(library().setCalls().size(), 1u);
}

TEST_F(IntelControlColorTest, ARampReadFromValuesBeyondTheRangeIsLimitedToIt)
{
    std::vector<double> table(3072);
    for (int i = 0; i < 1024; ++i) {
        table[static_cast<size_t>(3 * i)] = 1.5;
        table[static_cast<size_t>(3 * i + 1)] = -0.5;
        table[static_cast<size_t>(3 * i + 2)] = 0.5;
    }
    ASSERT_EQ(dell_->SetGammaLUT(table.data(), static_cast<int>(table.size() * 8)), 1);
    VMKSDK::GammaRampRecord back{};
    ASSERT_EQ(dell_->GetDisplayGamma(&back, 0), 1);
    // 1.5 is limited to 65535, -0.5 to 0, and 0.5 gives 0.5 x 65535 = 32767.5, rounded to 32768.
    EXPECT_EQ(back.ramp[0][0], 65535);
    EXPECT_EQ(back.ramp[0][255], 65535);
    EXPECT_EQ(back.ramp[1][128], 0);
    EXPECT_EQ(back.ramp[2][128], 32768);
}

TEST_F(IntelControlColorTest, TheIdentity3DTableOfSeventeenStepsGoesOutWithTheLutFlag)
{
    int size = 0;
    ASSERT_EQ(dell_->Get3DLUTSize(&size), 1);
    // 4913 = 17^3 entries.
    EXPECT_EQ(size, 4913);
    ASSERT_EQ(dell_->TestHW3DLUT(), 1);
    const auto set = lastSet();
    EXPECT_EQ(set.blockType, 2u);
    EXPECT_EQ(set.flags, 1u);
    EXPECT_EQ(set.samplesPerAxis, 17u);
    ASSERT_EQ(set.values.size(), 4913u * 3);
    // Entry 1 differs from entry 0 by one step of 1/16 = 0.0625 in its last axis; 17 steps span 0
    // to 1.
    EXPECT_EQ(std::vector<double>(set.values.begin(), set.values.begin() + 6),
              (std::vector<double>{0, 0, 0, 0, 0, 0.0625}));
    EXPECT_EQ(std::vector<double>(set.values.end() - 3, set.values.end()), (std::vector<double>{1, 1, 1}));
    // Entry (a, b, c) sits at (a x 17 + b) x 17 + c.
    const size_t at = ((3 * 17 + 5) * 17 + 16) * 3;
    EXPECT_EQ(std::vector<double>(set.values.begin() + at, set.values.begin() + at + 3),
              (std::vector<double>{0.1875, 0.3125, 1.0}));
}

TEST_F(IntelControlColorTest, ARefused3DTableAnswersFailure)
{
    // Every set of a pixel configuration now fails; the identity table, a custom table of 4913 x 3
    // doubles and a saturation level all go through it and answer 0.
    library().fail("ctlPixelTransformationSetConfig", sim::ctl::kInvalidArgument);
    EXPECT_EQ(dell_->TestHW3DLUT(), 0);
    std::vector<double> table(4913 * 3, 0.5);
    const auto* bytes = reinterpret_cast<const unsigned char*>(table.data());
    EXPECT_EQ(dell_->SetCustom3DLUT(bytes, static_cast<int>(table.size() * 8)), 0);
    EXPECT_EQ(dell_->SetSaturationLevel(50.0f), 0);
}

TEST_F(IntelControlColorTest, TheColourEngineSendsItsRampsToTheDisplaysOwnDevice)
{
    ASSERT_NE(benq_, nullptr);
    benq_->CreateColorMath(0);
    ASSERT_NE(benq_->ColorMath(), nullptr);
    // The engine's device is benq_'s own, not the first display's.
    EXPECT_EQ(benq_->ColorMath()->DeviceName(), "\\\\.\\DISPLAY2");
}

TEST_F(IntelControlColorTest, HueAndSaturationBuildTheBt709Matrix)
{
    struct Case {
        double hue, saturation;
        double m00, rowSum;
    };
    // Saturation 100 doubles both colour-difference axes: m00 = 0.2126 + 1.5748 x 2 x 0.5.
    // Hue 180 turns them around; grey stays grey in every case.
    const Case cases[] = {{0, 0, 1.0, 1.0}, {360, 0, 1.0, 1.0}, {0, 100, 1.7874, 1.0}, {180, 0, 0.2126 - 0.7874, 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hue);
        SCOPED_TRACE(c.saturation);
        ASSERT_EQ(dell_->SetHueSaturation(c.hue, c.saturation), 1);
        const auto set = lastSet();
        EXPECT_EQ(set.blockType, 3u);
        EXPECT_EQ(set.blockId, sim::ControlLibrary::kBlockIdMatrix);
        ASSERT_EQ(set.values.size(), 15u);
        // In every case the first six of the 15 values stay the same; only the matrix changes.
        EXPECT_EQ(std::vector<double>(set.values.begin(), set.values.begin() + 6),
                  (std::vector<double>{1, 0, 0, 1, 0, 0}));
        const sim::ctl::MatrixConfig matrix = library().currentMatrix("dell");
        EXPECT_NEAR(matrix.matrix[0][0], c.m00, 1e-9);
        for (const auto& row : matrix.matrix)
            EXPECT_NEAR(row[0] + row[1] + row[2], c.rowSum, 1e-3);
        double hue = -1, saturation = -1;
        ASSERT_EQ(dell_->GetPixelConfig(&hue, &saturation), 1);
        // GetPixelConfig gives back exactly the hue and saturation set.
        EXPECT_EQ(hue, c.hue);
        EXPECT_EQ(saturation, c.saturation);
    }
}

TEST_F(IntelControlColorTest, SaturationIsTheOnlyColourValueOffered)
{
    ASSERT_EQ(dell_->SetHueSaturation(0.0, 50.0), 1);
    // The reference: the matrix that saturation 50 builds directly.
    const sim::ctl::MatrixConfig direct = library().currentMatrix("dell");
    ASSERT_EQ(dell_->SetHueSaturation(0.0, 0.0), 1);
    library().clearCalls();
    // Kind 1 is refused before anything reaches the library; kind 0 with 50 then builds the
    // reference matrix byte for byte.
    EXPECT_EQ(dell_->SetDisplayColor(1, 50.0f), 0);
    EXPECT_TRUE(library().setCalls().empty());
    ASSERT_EQ(dell_->SetDisplayColor(0, 50.0f), 1);
    const sim::ctl::MatrixConfig viaColour = library().currentMatrix("dell");
    EXPECT_EQ(std::memcmp(&direct, &viaColour, sizeof direct), 0);
}

TEST_F(IntelControlColorTest, TheMatrixBlockIsReadBackFromTheOutput)
{
    const double matrix[9] = {0.9, 0.05, 0.05, 0.1, 0.8, 0.1, 0.0, 0.2, 0.8};
    ASSERT_EQ(dell_->ApplyColorMatrix(matrix, 0), 1);
    sColorRecord record{};
    ASSERT_EQ(dell_->GetDisplayGamutAndWhitePoint(&record), 1);
    sim::ctl::BlockConfig block{};
    // The record's body holds the library's block configuration, whose matrix is the very doubles
    // sent; SavedMatrixBlock matches it too.
    std::memcpy(&block, record.body.bytes, sizeof block);
    EXPECT_EQ(block.blockType, 3u);
    EXPECT_EQ(std::memcmp(block.config.matrix.matrix, matrix, sizeof matrix), 0);
    EXPECT_EQ(std::memcmp(&dell_->SavedMatrixBlock(), &block, sizeof block), 0);
}

TEST_F(IntelControlColorTest, ApplyPresetSendsTheEnginesMatrixRowByRow)
{
    ASSERT_NE(dell_->CreateColorMath(2), 0);
    // Adobe RGB's emulation matrix, neither the identity nor symmetric.
    dell_->ColorMath()->SelectColorMatrix(1);
    const sColorFloatMatrix adobe = dell_->ColorMath()->AdobeRgbEmulation();
    ASSERT_NE(adobe.m[0][1], adobe.m[1][0]);
    ASSERT_EQ(dell_->ApplyPreset("sRGB"), 1);
    const auto set = lastSet();
    EXPECT_EQ(set.blockType, 3u);
    const sim::ctl::MatrixConfig matrix = library().currentMatrix("dell");
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(matrix.matrix[r][c], static_cast<double>(adobe.m[r][c])) << r << c;

    library().clearCalls();
    // An engine made with 1 carries ramps only.
    ASSERT_NE(dell_->CreateColorMath(1), 0);
    ASSERT_EQ(dell_->ApplyPreset("sRGB"), 1);
    EXPECT_TRUE(library().setCalls().empty()) << "an engine made for ramps only sends no matrix";
}

TEST_F(IntelControlColorTest, ARefusedMatrixAnswersFailureAndKeepsTheLastOneSent)
{
    ASSERT_EQ(dell_->SetHueSaturation(30.0, 20.0), 1);
    const IntelControl::BlockConfig kept = dell_->SavedMatrixBlock();
    library().fail("ctlPixelTransformationSetConfig", sim::ctl::kInvalidArgument);
    EXPECT_EQ(dell_->SetHueSaturation(90.0, 0.0), 0);
    // The refused set leaves the saved block as it was after the last success.
    EXPECT_EQ(std::memcmp(&dell_->SavedMatrixBlock(), &kept, sizeof kept), 0);
    library().fail("ctlPixelTransformationGetConfig", sim::ctl::kInvalidArgument);
    sColorRecord record{};
    // A marker byte: the failed read must leave the record unchanged.
    record.body.bytes[40] = 0x77;
    EXPECT_EQ(dell_->GetDisplayGamutAndWhitePoint(&record), 0);
    EXPECT_EQ(record.body.bytes[40], 0x77);
}

TEST_F(IntelControlColorTest, SaturationLevelsMapToOneWeightForEveryHue)
{
    // 0 gives weights of 1: the identity table.
    ASSERT_EQ(dell_->SetSaturationLevel(0.0f), 1);
    auto set = lastSet();
    ASSERT_EQ(set.values.size(), 4913u * 3);
    EXPECT_EQ(set.flags, 1u);
    // Entry (16, 0, 0) is pure red, at (16 x 17 x 17) x 3 = 13872.
    const size_t red = ((16 * 17 + 0) * 17 + 0) * 3;
    EXPECT_EQ(std::vector<double>(set.values.begin() + red, set.values.begin() + red + 3),
              (std::vector<double>{1, 0, 0}));
    // -100 gives 0.75: red's colour differences shrink to three quarters, its luma stays.
    ASSERT_EQ(dell_->SetSaturationLevel(-100.0f), 1);
    set = lastSet();
    const double pure[3] = {1, 0, 0};
    const Yuv in = yuvOf(pure);
    // The level -100 must give red the weight 0.75: its luma unchanged and both colour differences
    // at three quarters.
    const Yuv out = yuvOf(&set.values[red]);
    EXPECT_NEAR(out.y, in.y, 1e-4);
    EXPECT_NEAR(out.u / in.u, 0.75, 1e-3);
    EXPECT_NEAR(out.v / in.v, 0.75, 1e-3);
}

TEST_F(IntelControlColorTest, ResetSendsTheIdentityMatrixRampAndTable)
{
    dell_->CreateColorMath(2);
    ASSERT_EQ(dell_->SetHueSaturation(45.0, 30.0), 1);
    library().clearCalls();
    EXPECT_EQ(dell_->ResetColor(), 1);
    const auto calls = library().setCalls();
    // Reset sends the matrix (type 3), the ramp (type 1) and the table (type 2), in that order.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].blockType, 3u);
    EXPECT_EQ(calls[1].blockType, 1u);
    EXPECT_EQ(calls[2].blockType, 2u);
    const sim::ctl::MatrixConfig matrix = library().currentMatrix("dell");
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(matrix.matrix[r][c], r == c ? 1.0 : 0.0);
    // Sample 512 of the ramp's first channel holds the identity value 512 / 1023.
    EXPECT_NEAR(calls[1].values[512], 512 / 1023.0, 1e-9);
}

class IntelControlLargeTableTest : public IntelControlColorTest {
protected:
    IntelControlLargeTableTest() : IntelControlColorTest(options()) {}
    static IntelControlMachineOptions options()
    {
        IntelControlMachineOptions options;
        // The "dell" ramp gets 8192 samples per channel; "benq" gets no 3D table and no matrix.
        options.dellAttributes = R"(lut1d="8192")";
        options.benqAttributes = R"(lut3d="0" csc="no")";
        return options;
    }
};

TEST_F(IntelControlLargeTableTest, ATableAbove4096SamplesIsServedWhole)
{
    int count = 0;
    ASSERT_EQ(dell_->GetGammaLUTSize(&count), 1);
    // 8192 x 3 = 24576.
    EXPECT_EQ(count, 8192 * 3);
    const VMKSDK::GammaRampRecord sent = rampOf(2.2);
    ASSERT_EQ(dell_->SetDisplayGamma(&sent, 0), 1);
    const auto set = lastSet();
    ASSERT_EQ(set.values.size(), 8192u * 3);
    // values[8191] ends the first channel and values[24575] the last one.
    EXPECT_DOUBLE_EQ(set.values[8191], 1.0);
    EXPECT_DOUBLE_EQ(set.values[3 * 8192 - 1], 1.0);
    VMKSDK::GammaRampRecord back{};
    ASSERT_EQ(dell_->GetDisplayGamma(&back, 0), 1);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_NEAR(back.ramp[c][i], sent.ramp[c][i], 1) << c << " " << i;
}

TEST_F(IntelControlLargeTableTest, AnOutputWithoutABlockSendsNothingAndSaysSo)
{
    ASSERT_NE(benq_, nullptr);
    // benq_ lacks both blocks, so every operation, Get3DLUTSize included, answers 0 and no
    // configuration reaches the library.
    EXPECT_EQ(benq_->TestHW3DLUT(), 0);
    std::vector<double> table(4913 * 3, 0.5);
    const auto* bytes = reinterpret_cast<const unsigned char*>(table.data());
    EXPECT_EQ(benq_->SetCustom3DLUT(bytes, static_cast<int>(table.size() * 8)), 0);
    EXPECT_EQ(benq_->SetSaturationLevel(20.0f), 0);
    EXPECT_EQ(benq_->SetHueSaturation(10.0, 10.0), 0);
    int size = 0;
    EXPECT_EQ(benq_->Get3DLUTSize(&size), 0);
    EXPECT_TRUE(library().setCalls().empty());
}

} // namespace
