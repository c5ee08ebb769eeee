// The NVIDIA display's colour operations over the machine's NVAPI colour control: the tables it
// builds, the tables it keeps between calls, the records it sends and reads back.
#include "NvidiaTestMachine.h"

#include <color/ColorRecord.h>
#include <color/NVidiaColorMathDisplay.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Set = sim::NvApiLibrary::ColorControlSet;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kDellPort = 0x10001;
// The Dell is output 0 of the first GPU, whose display id the machine gives by default.
constexpr std::uint32_t kDellDisplayId = 0x80061000;
// Entries per channel in each table; combinedTable holds two tables of 3 × 1024 floats, the
// decoding curve first and the encoding curve after it.
constexpr int kEntries = 1024;
// Record size as the machine declares it; with version 2 it forms the record's version word.
constexpr std::size_t kRecordSize = sizeof(sim::nvapi::ColorControlV2);
// The bytes before the table addresses: version to matrix B.
constexpr std::size_t kMatrixBytes = 124;

// The sRGB transfer function, used here to check the tables the display builds.
double srgbDecode(double v)
{
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double srgbEncode(double l)
{
    return l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
}

// 256 entries per channel, each 65535·(e/255)^exponent rounded; for e = 128 and exponent 1.4 that
// is about 24970. Exponent 1 is the identity ramp, 1.4 darker and 0.7 lighter.
VMKSDK::GammaRampRecord rampOf(double exponent)
{
    VMKSDK::GammaRampRecord record{};
    for (auto& channel : record.ramp)
        for (int e = 0; e < 256; ++e)
            channel[e] = static_cast<WORD>(std::lround(65535 * std::pow(e / 255.0, exponent)));
    return record;
}

// Little-endian: 0x01020304 written at 0 gives the bytes 04 03 02 01.
void putU32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int b = 0; b < 4; ++b)
        bytes[at + b] = static_cast<std::uint8_t>(value >> (8 * b));
}

// Stores the float's bit pattern, so the expected bytes match the record exactly.
void putFloat(Bytes& bytes, std::size_t at, float value)
{
    std::uint32_t word = 0;
    std::memcpy(&word, &value, 4);
    putU32(bytes, at, word);
}

// Only the bytes up to matrix B are compared; the table addresses that follow them are left out.
Bytes recordBytes(const sim::nvapi::ColorControlV2& record)
{
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&record);
    return Bytes(raw, raw + kMatrixBytes);
}

class NvidiaColorTest : public test::NvidiaTestMachine {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(enumerate());
        dell_ = nvDisplay(kDellPort);
        ASSERT_NE(dell_, nullptr);
    }

    // The machine's log of colour control sets, in order, narrowed to the Dell's display id.
    std::vector<Set> dellSets()
    {
        std::vector<Set> sets = nvapi().colorControlSets();
        sets.erase(std::remove_if(sets.begin(), sets.end(),
                                  [](const Set& set) { return set.displayId != kDellDisplayId; }),
                   sets.end());
        return sets;
    }

    Set lastSet()
    {
        const std::vector<Set> sets = dellSets();
        EXPECT_FALSE(sets.empty());
        // A missing set is recorded as a failure and an empty Set is returned, so the caller can
        // go on.
        return sets.empty() ? Set{} : sets.back();
    }

    CNVDisplay* dell_ = nullptr;
};

TEST_F(NvidiaColorTest, TablesOfTheIdentityRampAreTheSrgbCurves)
{
    sColorRecord none{};
    ASSERT_EQ(dell_->SetDisplayGamutAndWhitePoint(&none), 1);
    const Set beforeGamma = lastSet();
    const VMKSDK::GammaRampRecord identity = rampOf(1.0);
    ASSERT_EQ(dell_->SetDisplayGamma(&identity, 0), 1);
    const Set gamma = lastSet();

    for (const Set* set : {&beforeGamma, &gamma}) {
        // Both calls send the full pair of tables: 2 × 3 × 1024 floats.
        ASSERT_EQ(set->combinedTable.size(), 2u * 3 * kEntries);
        for (int i = 0; i < kEntries; ++i)
            for (int c = 0; c < 3; ++c) {
                SCOPED_TRACE(testing::Message() << "entry " << i << " channel " << c);
                // Entries are interleaved by channel, so entry i of channel c sits at i·3 + c;
                // entry 1023 of the decoding half should be 1.0.
                ASSERT_NEAR(set->combinedTable[i * 3 + c], srgbDecode(i / 1023.0), 1e-6);
                ASSERT_NEAR(set->combinedTable[3 * kEntries + i * 3 + c], srgbEncode(i / 1023.0), 1e-6);
            }
    }
    // A record without matrix A goes with the identity there.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(beforeGamma.record.matrixA[r][c], r == c ? 1.0f : 0.0f);
}

TEST_F(NvidiaColorTest, AMatrixChangeResendsTheLastAcceptedGammaAndNeverARefusedOne)
{
    const VMKSDK::GammaRampRecord darker = rampOf(1.4);
    ASSERT_EQ(dell_->SetDisplayGamma(&darker, 0), 1);
    // The tables of the last gamma the driver accepted.
    const std::vector<float> accepted = lastSet().combinedTable;

    sColorRecord matrix{};
    matrix.body.nvidia.matrixB[0][0] = 0.5f;
    ASSERT_EQ(dell_->SetDisplayGamutAndWhitePoint(&matrix), 1);
    // A matrix change resends those same tables together with the new matrix B.
    EXPECT_EQ(lastSet().combinedTable, accepted);
    EXPECT_EQ(lastSet().record.matrixB[0][0], 0.5f);

    nvapi().fail(sim::nvapi::Function::SetColorControl, sim::nvapi::kNotSupported);
    const VMKSDK::GammaRampRecord lighter = rampOf(0.7);
    // The refused gamma returns 0 after it has been sent.
    EXPECT_EQ(dell_->SetDisplayGamma(&lighter, 0), 0);
    ASSERT_EQ(lastSet().status, sim::nvapi::kNotSupported);
    EXPECT_NE(lastSet().combinedTable, accepted) << "the refused call carried other tables";

    ASSERT_EQ(dell_->SetDisplayGamutAndWhitePoint(&matrix), 1);
    // The matrix change sends the tables accepted before the refusal, not the refused ones.
    EXPECT_EQ(lastSet().combinedTable, accepted);
}

TEST_F(NvidiaColorTest, ApplyColorMatrixSendsTheTransposedMatrixCutToTheUnitRange)
{
    // An sRGB emulation matrix of a wide-gamut panel: its negative terms are cut to 0, so the
    // panel's primaries stay as saturated as they are and only the mixing into them remains.
    const double m[9] = {0.82, 0.17, -0.01, 0.03, 0.95, 0.02, -0.02, 0.08, 1.20};
    ASSERT_EQ(dell_->ApplyColorMatrix(m, sizeof m), 1);

    Bytes expected(kMatrixBytes, 0);
    // The version word: the record size in the low 16 bits and 2 above them.
    putU32(expected, 0, static_cast<std::uint32_t>(kRecordSize) | 2u << 16);
    putU32(expected, 4, 3);
    putU32(expected, 8, 3);
    putU32(expected, 20, 1);
    for (int r = 0; r < 3; ++r)
        putFloat(expected, 24 + 16 * r + 4 * r, 1.0f);
    putU32(expected, 72, 1);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            putFloat(expected, 76 + 16 * r + 4 * c, static_cast<float>(std::clamp(m[c * 3 + r], 0.0, 1.0)));
    const Set set = lastSet();
    EXPECT_EQ(set.status, sim::nvapi::kOk);
    EXPECT_EQ(recordBytes(set.record), expected);
    EXPECT_EQ(set.combinedTable.size(), 2u * 3 * kEntries);
}

TEST_F(NvidiaColorTest, GetDisplayGamutReportsTheRecordsSizeAndLeavesTheCallerAloneOnFailure)
{
    const double m[9] = {0.9, 0.1, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_EQ(dell_->ApplyColorMatrix(m, sizeof m), 1);

    // Filled with 0xAA so that any write past the record shows.
    std::vector<std::uint8_t> room(8192, 0xAA);
    int size = static_cast<int>(room.size());
    ASSERT_EQ(dell_->GetDisplayGamut(room.data(), &size), 1);
    EXPECT_EQ(size, static_cast<int>(kRecordSize));
    sim::nvapi::ColorControlV2 read{};
    std::memcpy(&read, room.data(), sizeof read);
    EXPECT_EQ(recordBytes(read), recordBytes(lastSet().record)) << "the last record set comes back";
    EXPECT_EQ(room[kRecordSize], 0xAA) << "nothing beyond the record is written";

    std::vector<std::uint8_t> small(100, 0xAA);
    size = 100;
    ASSERT_EQ(dell_->GetDisplayGamut(small.data(), &size), 1);
    // A room smaller than the record still succeeds, but it comes back zeroed and size reports the
    // record's full size.
    EXPECT_EQ(small, std::vector<std::uint8_t>(100, 0)) << "too small a room is cleared";
    EXPECT_EQ(size, static_cast<int>(kRecordSize));

    nvapi().fail(sim::nvapi::Function::GetColorControl, sim::nvapi::kNotSupported);
    std::vector<std::uint8_t> untouched(300, 0x55);
    size = 300;
    // When the read fails, the call returns 0 and leaves both the buffer and size as they were.
    EXPECT_EQ(dell_->GetDisplayGamut(untouched.data(), &size), 0);
    EXPECT_EQ(untouched, std::vector<std::uint8_t>(300, 0x55));
    EXPECT_EQ(size, 300);
}

TEST_F(NvidiaColorTest, ApplyPresetSendsTheEnginesMatrixWithoutAnOffsetColumn)
{
    ASSERT_EQ(dell_->CreateColorMath(2), 1);
    // Adobe RGB's emulation matrix, neither the identity nor symmetric: only the engine's own
    // matrix, row by row, passes.
    dell_->ColorMath()->SelectColorMatrix(1);
    ASSERT_EQ(dell_->ApplyPreset("sRGB"), 1);
    sNvVendorRecord engine{};
    ASSERT_TRUE(dell_->ColorMath()->GetVendorRecord(&engine, sizeof engine));
    ASSERT_GT(engine.white[1], 0.5f) << "the engine's record carries a white point";
    ASSERT_NE(engine.matrix[0][1], engine.matrix[1][0]);
    ASSERT_NE(engine.matrix[0][0], 1.0);
    const Set set = lastSet();
    // Matrix A takes the engine's matrix row by row, with no transposition.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(set.record.matrixA[r][c], static_cast<float>(engine.matrix[r][c]));
        EXPECT_EQ(set.record.matrixA[r][3], 0.0f) << "the white point is no offset";
    }

    const std::size_t sent = dellSets().size();
    dell_->CreateColorMath(3);
    // With the engine in mode 3 the preset is refused, and nothing is sent.
    EXPECT_EQ(dell_->ApplyPreset("sRGB"), 0);
    EXPECT_EQ(dellSets().size(), sent);
}

TEST_F(NvidiaColorTest, ResetColorSendsTheIdentityMatrixThenTheIdentityRamp)
{
    ASSERT_EQ(dell_->CreateColorMath(2), 1);
    const VMKSDK::GammaRampRecord darker = rampOf(1.4);
    ASSERT_EQ(dell_->SetDisplayGamma(&darker, 0), 1);
    const std::size_t before = dellSets().size();
    ASSERT_EQ(dell_->ResetColor(), 1);
    const std::vector<Set> sets = dellSets();
    // The reset sends two sets, each with identity matrices in both A and B.
    ASSERT_EQ(sets.size(), before + 2);
    for (const Set* set : {&sets[before], &sets[before + 1]})
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                EXPECT_EQ(set->record.matrixA[r][c], r == c ? 1.0f : 0.0f);
                EXPECT_EQ(set->record.matrixB[r][c], r == c ? 1.0f : 0.0f);
            }
    // The last set carries the identity ramp's encoding curve; only channel 0 is checked.
    for (int i = 0; i < kEntries; ++i)
        ASSERT_NEAR(sets.back().combinedTable[3 * kEntries + i * 3], srgbEncode(i / 1023.0), 1e-6) << i;
}

TEST_F(NvidiaColorTest, TheSdkDisplayInterfaceReachesTheNvidiaColourOperations)
{
    // Called through the base interface, to show that the calls reach the NVIDIA display's own
    // operations.
    VMKSDK::IDisplay* display = dell_;
    const double m[9] = {0.9, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_EQ(display->ApplyColorMatrix(m, sizeof m), 1);
    // The matrix passed to ApplyColorMatrix ends up in matrix B of the record.
    EXPECT_EQ(lastSet().record.matrixB[0][0], 0.9f);

    // The operations NVAPI has nothing for answer without reaching it.
    const std::size_t sent = dellSets().size();
    // SetSaturation answers 1 and the others 0, all without sending a set, as the count below
    // confirms.
    EXPECT_EQ(display->SetSaturation(40), 1);
    EXPECT_EQ(display->TestHW3DLUT(), 0);
    EXPECT_EQ(display->SetDisplayColor(0, 50.0f), 0);
    float current = -1;
    EXPECT_EQ(display->GetDisplayColor(0, &current, nullptr, nullptr, nullptr, nullptr), 0);
    VMKSDK::GammaRampRecord ramp{};
    EXPECT_EQ(display->GetDisplayGamma(&ramp, 0), 0);
    EXPECT_EQ(display->SetDisplayReGammaR1(&ramp, 1), 0);
    EXPECT_EQ(dellSets().size(), sent);
}

} // namespace
