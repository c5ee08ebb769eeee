// The Intel CUI colour driver and the Intel display's colour operations over the machine's CUI
// server: 3D look-up tables chosen by the registry's DPP switches, the identity tables, the
// switches without elevation, the adapter's feature bit, gamut round trips, gamma ramps, colour
// values and the clone configuration of two displays.
#include "IntelTestMachine.h"

#include <color/ColorMathDisplay.h>
#include <vendors/IntelDriver.h>

#include <sim/Displays.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Port and monitor ids of the simulated displays; kDellMonitorId keys every table, matrix and
// clone entry the CUI server records for dell_.
constexpr std::uint32_t kDellPort = 0x10001;
constexpr std::uint32_t kDellMonitorId = 0x1000;
constexpr std::uint32_t kSamsungMonitorId = 0x1001;
// One 3D table is 17 x 17 x 17 = 4913 entries of 4 bytes, so 19652 bytes, and its last entry is
// 4912.
constexpr int kLutBytes = 19652;

// Reads the 4-byte entry at index in native byte order; callers assert the table's full size
// first, so 4 * index + 4 stays within it.
std::uint32_t entryAt(const std::vector<std::uint8_t>& table, size_t index)
{
    std::uint32_t value = 0;
    std::memcpy(&value, &table[4 * index], sizeof value);
    return value;
}

// A DWORD of the machine hive, or nothing.
std::optional<DWORD> machineDword(const std::wstring& path, const wchar_t* name)
{
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, path.c_str(), name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

class IntelColorTest : public test::IntelTestMachine {
protected:
    // The default options ask for an elevated machine; LoadLib is checked with EXPECT, so a
    // failure is reported while the test body still runs.
    explicit IntelColorTest(const test::IntelMachineOptions& options = {.elevated = true})
        : IntelTestMachine(options)
    {
        EXPECT_TRUE(driver_.LoadLib());
        dell_ = intelDisplay(kDellPort);
    }

    // Gives the table the server last recorded for kDellMonitorId, or an empty vector when none
    // was recorded or it carried the other hardware flag, so the size assertions after it fail
    // rather than compare the wrong table.
    std::vector<std::uint8_t> lastLut(bool hardware)
    {
        const auto written = cui().lutOf(kDellMonitorId);
        if (!written || written->hardware != hardware)
            return {};
        return written->data;
    }

    CIntelDriver driver_;
    CIntelDisplay* dell_ = nullptr;
};

class IntelColorNotElevatedTest : public IntelColorTest {
protected:
    // Passes empty options instead of the elevated ones the base constructor defaults to.
    IntelColorNotElevatedTest() : IntelColorTest({}) {}
};

TEST_F(IntelColorTest, TheRegistrySwitchChoosesTheHardwareOrTheSoftwareTableWithItsIdentity)
{
    // Switching the hardware table on writes EnableHardware3DLUT = 1 under the DPP key of the
    // machine hive, which this fixture's elevated machine allows.
    ASSERT_EQ(dell_->EnableHW3DLUT(1), 1);
    EXPECT_EQ(machineDword(L"SOFTWARE\\Intel\\IGFX\\DPP", L"EnableHardware3DLUT"), 1u);
    ASSERT_EQ(dell_->IsHW3DLUTEnabled(), 1);
    ASSERT_EQ(dell_->TestHW3DLUT(), 1);
    const std::vector<std::uint8_t> hardware = lastLut(true);
    ASSERT_EQ(hardware.size(), static_cast<size_t>(kLutBytes));
    // 10-bit levels 0, 64, ..., 960, 1023 packed blue, green, red from bit 0.
    EXPECT_EQ(entryAt(hardware, 0), 0u);
    // Entry 1 steps the innermost index once, giving 64 in the low field; entry 17 steps the
    // middle index (64 << 10) and entry 289 = 17 x 17 the outer one (64 << 20).
    EXPECT_EQ(entryAt(hardware, 1), 64u);
    EXPECT_EQ(entryAt(hardware, 17), 64u << 10);
    EXPECT_EQ(entryAt(hardware, 17 * 17), 64u << 20);
    // The last entry holds 1023 in each 10-bit field: 0x3FF | 0x3FF << 10 | 0x3FF << 20 =
    // 0x3FFFFFFF.
    EXPECT_EQ(entryAt(hardware, 4912), 0x3FFFFFFFu);

    // With the switch off, the same TestHW3DLUT sends the software table, which lastLut(false)
    // then picks up.
    ASSERT_EQ(dell_->EnableHW3DLUT(0), 1);
    EXPECT_EQ(dell_->IsHW3DLUTEnabled(), 0);
    ASSERT_EQ(dell_->TestHW3DLUT(), 1);
    const std::vector<std::uint8_t> software = lastLut(false);
    ASSERT_EQ(software.size(), static_cast<size_t>(kLutBytes));
    // 8-bit levels 0, 16, ..., 240, 255 as the bytes of the inner, middle and outer index, then 0.
    EXPECT_EQ(std::vector<std::uint8_t>(software.begin(), software.begin() + 8),
              (std::vector<std::uint8_t>{0, 0, 0, 0, 16, 0, 0, 0}));
    // The last entry is 255 in each of its three index bytes, then the zero fourth byte.
    EXPECT_EQ(std::vector<std::uint8_t>(software.end() - 4, software.end()),
              (std::vector<std::uint8_t>{0xFF, 0xFF, 0xFF, 0x00}));

    // The driver's own table after a reset is the same 8-bit identity.
    ASSERT_EQ(dell_->EnableSW3DLUT(1), 1);
    // The buffer the reset leaves in the driver equals, byte for byte, the table the server
    // received above.
    EXPECT_EQ(driver_.LutBuffer(), software);
    EXPECT_EQ(machineDword(L"SOFTWARE\\Intel\\IGFX\\DPP", L"EnabledDPP"), 1u);
    EXPECT_EQ(machineDword(L"SOFTWARE\\Intel\\IGFX\\DPP", L"CustomLUTVersion"), 106u);

    // The buffer has room for more than one table, so GetCustom3DLUT must cut length down to the
    // 19652 bytes it delivers.
    std::vector<unsigned char> read(20000, 0);
    int length = static_cast<int>(read.size());
    ASSERT_EQ(dell_->GetCustom3DLUT(read.data(), &length), 1);
    EXPECT_EQ(length, kLutBytes);
    EXPECT_TRUE(std::equal(software.begin(), software.end(), read.begin()));
}

TEST_F(IntelColorTest, AHardwareTableTheServerRejectsIsAFailure)
{
    // The switch is on first so TestHW3DLUT takes the hardware path, which rejectHardwareLut makes
    // the server refuse; nothing is then recorded for kDellMonitorId.
    ASSERT_EQ(dell_->EnableHW3DLUT(1), 1);
    cui().rejectHardwareLut();
    EXPECT_EQ(dell_->TestHW3DLUT(), 0);
    EXPECT_FALSE(cui().lutOf(kDellMonitorId));
}

TEST_F(IntelColorNotElevatedTest, WithoutElevationTheSwitchesReportFailureAndChangeNothing)
{
    // Both switches answer 0 and leave no EnableHardware3DLUT value behind.
    EXPECT_EQ(dell_->EnableHW3DLUT(1), 0);
    EXPECT_EQ(dell_->EnableSW3DLUT(1), 0);
    EXPECT_FALSE(machineDword(L"SOFTWARE\\Intel\\IGFX\\DPP", L"EnableHardware3DLUT"));
    EXPECT_EQ(dell_->IsHW3DLUTEnabled(), 0);
    // The table still goes to the server, as the software table.
    EXPECT_EQ(dell_->TestHW3DLUT(), 1);
    EXPECT_EQ(lastLut(false).size(), static_cast<size_t>(kLutBytes));
}

class IntelFeatureControlTest : public IntelColorTest {
protected:
    // Both adapters start with DisplayFeatureControl at 0x2F, so the cleared bit and its restore
    // can be seen.
    IntelFeatureControlTest() : IntelColorTest({.elevated = true, .displayFeatureControl = 0x2F}) {}
};

TEST_F(IntelFeatureControlTest, TheSoftwareTableClearsOnlyTheIntelAdaptersBitAndRestoresIt)
{
    // Instance 0000 under each adapter's video key, the second one there only to show it is left
    // alone.
    const std::wstring intel = std::wstring(L"\\Control\\Video\\") + test::kIntelVideoKey + L"\\0000";
    const std::wstring nvidia = std::wstring(L"\\Control\\Video\\") + test::kNvidiaVideoKey + L"\\0000";
    const std::wstring controlSets[] = {L"SYSTEM\\CurrentControlSet", L"SYSTEM\\ControlSet001"};

    ASSERT_EQ(dell_->EnableSW3DLUT(1), 1);
    for (const std::wstring& set : controlSets) {
        SCOPED_TRACE(std::string(set.begin(), set.end()));
        // 0x2F with bit 0x20 cleared is 0x0F; this holds in both CurrentControlSet and
        // ControlSet001.
        EXPECT_EQ(machineDword(set + intel, L"DisplayFeatureControl"), 0x0Fu);
        EXPECT_EQ(machineDword(set + nvidia, L"DisplayFeatureControl"), 0x2Fu) << "another vendor's adapter";
    }
    // If the second switch-on saved the already cleared 0x0F as the value to restore, the
    // switch-off below would leave 0x0F instead of 0x2F.
    ASSERT_EQ(dell_->EnableSW3DLUT(1), 1) << "a second switch-on keeps the first value";
    ASSERT_EQ(dell_->EnableSW3DLUT(0), 1);
    for (const std::wstring& set : controlSets)
        EXPECT_EQ(machineDword(set + intel, L"DisplayFeatureControl"), 0x2Fu);
}

TEST_F(IntelColorTest, AGamutSetComesBackTheSameAndColourMatricesNeverLeaveAZeroMatrixA)
{
    sColorRecord set{};
    sCuiCscData& csc = set.body.intel;
    csc.bEnable = 1;
    // Distinct non-zero entries, A from 0.1 to 0.9 and B from -0.05 to -0.45, so a swapped or
    // dropped matrix shows in the byte comparisons.
    for (int i = 0; i < 9; ++i) {
        csc.matrixA[i] = 0.1f * static_cast<float>(i + 1);
        csc.matrixB[i] = -0.05f * static_cast<float>(i + 1);
    }
    csc.dwFlag = 1;
    ASSERT_EQ(dell_->SetDisplayGamutAndWhitePoint(&set), 1);
    sColorRecord read{};
    ASSERT_EQ(dell_->GetDisplayGamutAndWhitePoint(&read), 1);
    EXPECT_EQ(read.body.intel.bEnable, 1);
    EXPECT_EQ(std::memcmp(read.body.intel.matrixA, csc.matrixA, sizeof csc.matrixA), 0);
    EXPECT_EQ(std::memcmp(read.body.intel.matrixB, csc.matrixB, sizeof csc.matrixB), 0);
    EXPECT_EQ(read.body.intel.dwFlag, 1);
    // The display's saved gamut matches the first 92 bytes of the record just read, the size the
    // gamut read delivers in the room test below.
    EXPECT_EQ(std::memcmp(dell_->SavedGamut().data(), &read.body.intel, 92), 0);

    // A matrix with one off-diagonal entry: row 0, column 1.
    ASSERT_NE(dell_->CreateColorMath(0), 0);
    const double matrix[9] = {0.9, 0.1, 0, 0, 1, 0, 0, 0, 1};
    // Row-major means entry [1] is row 0 column 1 = 0.1; entry [3], row 1 column 0, would hold 0.1
    // if the matrix went out transposed.
    ASSERT_EQ(dell_->ApplyColorMatrix(matrix, 0), 1);
    const auto sent = cui().cscOf(kDellMonitorId);
    ASSERT_TRUE(sent);
    sCuiCscData image{};
    std::memcpy(&image, sent->data(), sizeof image);
    EXPECT_FLOAT_EQ(image.matrixB[1], 0.1f) << "row-major, as presets send it";
    EXPECT_FLOAT_EQ(image.matrixB[3], 0.0f);
    // Matrix A goes out equal to matrix B, so it is never left as zeros.
    EXPECT_EQ(std::memcmp(image.matrixA, image.matrixB, sizeof image.matrixA), 0);
}

TEST_F(IntelColorTest, ApplyPresetSendsTheEnginesMatrixAsBothMatricesRowByRow)
{
    ASSERT_NE(dell_->CreateColorMath(2), 0);
    // Adobe RGB's emulation matrix, neither the identity nor symmetric.
    dell_->ColorMath()->SelectColorMatrix(1);
    const sColorFloatMatrix adobe = dell_->ColorMath()->AdobeRgbEmulation();
    ASSERT_NE(adobe.m[0][1], adobe.m[1][0]);
    ASSERT_EQ(dell_->ApplyPreset("sRGB"), 1);
    const auto sent = cui().cscOf(kDellMonitorId);
    ASSERT_TRUE(sent);
    sCuiCscData image{};
    std::memcpy(&image, sent->data(), sizeof image);
    EXPECT_EQ(image.bEnable, 1);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Each float of the engine's matrix lands unchanged at r * 3 + c in both matrices.
            EXPECT_EQ(image.matrixA[r * 3 + c], adobe.m[r][c]) << r << c;
            EXPECT_EQ(image.matrixB[r * 3 + c], adobe.m[r][c]) << r << c;
        }
    EXPECT_EQ(image.dwFlag, 1u);

    // An engine made for ramps only sends no matrix.
    ASSERT_NE(dell_->CreateColorMath(1), 0);
    dell_->ColorMath()->SelectColorMatrix(2);
    ASSERT_EQ(dell_->ApplyPreset("sRGB"), 1);
    EXPECT_EQ(cui().cscOf(kDellMonitorId), sent);
}

TEST_F(IntelColorTest, AReadIntoRoomShorterThanItsRecordIsRefusedAndWritesNothing)
{
    using Read = std::function<bool(unsigned char*, int*)>;
    // Each case pairs a driver read with the exact size of the record it delivers: 92, 19652 and
    // 24 bytes.
    const struct {
        const char* what;
        int record;  // the bytes the read delivers
        Read read;
    } cases[] = {
        {"gamut image", 92, [&](unsigned char* b, int* size) { return driver_.GetDisplayGamut(dell_, b, size); }},
        {"3D look-up table", kLutBytes, [&](unsigned char* b, int* size) { return driver_.Get3DLUT(dell_, b, size); }},
        {"colour request", 24, [&](unsigned char* b, int* size) { return driver_.GetDisplayColor(dell_, b, size); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 16 spare bytes of 0xAA after the record show whether a read writes past it.
        std::vector<unsigned char> buffer(static_cast<size_t>(c.record) + 16, 0xAA);
        // One byte too few: the read must fail, leave size at record - 1 and leave every byte
        // 0xAA.
        int size = c.record - 1;
        EXPECT_FALSE(c.read(buffer.data(), &size));
        EXPECT_EQ(size, c.record - 1);
        EXPECT_EQ(buffer, std::vector<unsigned char>(buffer.size(), 0xAA));
        // With the record's room the same read succeeds.
        size = c.record;
        EXPECT_TRUE(c.read(buffer.data(), &size));
        EXPECT_EQ(size, c.record);
        // The 16 bytes beyond the record keep 0xAA, so the successful read wrote no more than its
        // record.
        EXPECT_EQ(std::vector<unsigned char>(buffer.end() - 16, buffer.end()), std::vector<unsigned char>(16, 0xAA));
    }
}

TEST_F(IntelColorTest, GammaRampsAndColourValuesComeBackAsSet)
{
    VMKSDK::GammaRampRecord ramp{};
    for (auto& channel : ramp.ramp)
        for (int i = 0; i < 256; ++i)
            channel[i] = static_cast<WORD>(i * 200);
    ASSERT_EQ(dell_->SetDisplayGamma(&ramp, 0), 1);
    VMKSDK::GammaRampRecord read{};
    ASSERT_EQ(dell_->GetDisplayGamma(&read, 0), 1);
    for (int i : {0, 1, 128, 255})
        EXPECT_NEAR(read.ramp[1][i], i * 200, 1) << i;

    for (const int kind : {0, 1}) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(dell_->SetDisplayColor(kind, 42.5f), 1);
        float current = 0, defaultValue = -1, minimum = -1, maximum = -1, step = -1;
        ASSERT_EQ(dell_->GetDisplayColor(kind, &current, &defaultValue, &minimum, &maximum, &step), 1);
        EXPECT_FLOAT_EQ(current, 42.5f);
        // Kind 1 reports a maximum of 180 and kind 0 a maximum of 100; both read back 42.5 with a
        // step of 1.
        EXPECT_FLOAT_EQ(maximum, kind == 1 ? 180.0f : 100.0f) << "hue or saturation";
        EXPECT_FLOAT_EQ(step, 1.0f);
    }
    EXPECT_EQ(dell_->IsSaturationSupported(), 1);
    EXPECT_EQ(dell_->SetSaturation(1), 1);
}

TEST_F(IntelColorTest, CloneTakesTheLargestSharedModeAndExtendedPutsTheChosenDisplayFirst)
{
    // {1, 0} asks for clone; both displays then run 1920 x 1080, the largest mode they share,
    // under the mode value 3.
    const unsigned char clone[] = {1, 0};
    ASSERT_EQ(driver_.SetViewClone(dell_, clone, sizeof clone), 1);
    IntelCui::sCuiCloneConfig config{};
    // The server keeps the configuration as raw bytes, copied into sCuiCloneConfig to be read.
    std::vector<std::uint8_t> held = cui().cloneConfiguration();
    std::memcpy(&config, held.data(), sizeof config);
    EXPECT_EQ(config.mode, 3u);
    for (const auto& display : config.displays) {
        EXPECT_EQ(display.width, 1920u);
        EXPECT_EQ(display.height, 1080u);
    }
    bool cloned = false;
    ASSERT_TRUE(driver_.GetViewClone(dell_, &cloned));
    EXPECT_TRUE(cloned);

    // Extended with the second display first: the Dell shows the primary source, so it moves.
    const unsigned char extended[] = {0, 2};
    // {0, 2} asks for extended with display 2 first: mode value 5, kSamsungMonitorId at 0..1920
    // and kDellMonitorId beside it at 1920..3840, both 0..1080 high.
    ASSERT_EQ(driver_.SetViewClone(dell_, extended, sizeof extended), 1);
    held = cui().cloneConfiguration();
    std::memcpy(&config, held.data(), sizeof config);
    EXPECT_EQ(config.mode, 5u);
    EXPECT_EQ(config.displays[0].monitorId, kSamsungMonitorId);
    EXPECT_EQ(config.displays[1].monitorId, kDellMonitorId);
    EXPECT_EQ((std::vector<std::uint32_t>{config.displays[0].left, config.displays[0].right, config.displays[0].top,
                                          config.displays[0].bottom}),
              (std::vector<std::uint32_t>{0, 1920, 0, 1080}));
    EXPECT_EQ((std::vector<std::uint32_t>{config.displays[1].left, config.displays[1].right, config.displays[1].top,
                                          config.displays[1].bottom}),
              (std::vector<std::uint32_t>{1920, 3840, 0, 1080}));
    ASSERT_TRUE(driver_.GetViewClone(dell_, &cloned));
    EXPECT_FALSE(cloned);
}

TEST_F(IntelColorTest, AMonitorTheServerNoLongerKnowsFailsEveryOperationWithoutEndingTheProcess)
{
    // The monitor leaves the server while dell_ remains; every call below answers 0, and reaching
    // the test's end shows that none of them ended the process.
    machine().component<sim::Displays>().unplug(L"dell");
    EXPECT_EQ(dell_->SetSaturation(1), 0);
    EXPECT_EQ(dell_->IsSaturationSupported(), 0);
    sColorRecord record{};
    record.body.intel.bEnable = 1;
    EXPECT_EQ(dell_->SetDisplayGamutAndWhitePoint(&record), 0);
    EXPECT_EQ(dell_->GetDisplayGamutAndWhitePoint(&record), 0);
    EXPECT_EQ(dell_->TestHW3DLUT(), 0);
    VMKSDK::GammaRampRecord ramp{};
    EXPECT_EQ(dell_->GetDisplayGamma(&ramp, 0), 0);
    float value = 0;
    // Null pointers for default, minimum, maximum and step ask for the current value only.
    EXPECT_EQ(dell_->GetDisplayColor(1, &value, nullptr, nullptr, nullptr, nullptr), 0);
}

} // namespace
