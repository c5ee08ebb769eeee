// The two per-display files: their bytes as written and what reading files of every size gives.
#include "support/MachineFiles.h"
#include "support/MachineTest.h"

#include <GammaFileIo.h>
#include <GammaRampFile.h>
#include <GammaSettingsFile.h>

#include <windows.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Copies the host's eight bytes of value into bytes at offset at, with no bounds check, so at + 8
// must not exceed bytes.size().
void putDoubleAt(Bytes& bytes, size_t at, double value)
{
    std::memcpy(bytes.data() + at, &value, 8); // the host is little-endian, like the files
}

// Same as putDoubleAt for a four-byte integer; at + 4 must fit in bytes.
void putInt32At(Bytes& bytes, size_t at, std::int32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// An 88-byte settings file: brightness 0.25, contrast 0.75, gains 0.5, 0.25, 1.0, preset 5,
// mode 3, a custom ramp, user gains 0.4, 0.6, 1.0.
Bytes settingsBytes()
{
    // Starts all zero, so bytes 4..7 and 60..63, which no field sets, stay zero as the written
    // file is expected to keep them.
    Bytes bytes(88, 0);
    // The size field holds 64, the length of the record at 0..63. The 24-byte tail of user gains
    // at 64..87 is not counted.
    putInt32At(bytes, 0, 64);
    putDoubleAt(bytes, 8, 0.25);
    putDoubleAt(bytes, 16, 0.75);
    putDoubleAt(bytes, 24, 0.5);
    putDoubleAt(bytes, 32, 0.25);
    putDoubleAt(bytes, 40, 1.0);
    putInt32At(bytes, 48, 5);
    putInt32At(bytes, 52, 3);
    putInt32At(bytes, 56, 1);
    putDoubleAt(bytes, 64, 0.4);
    putDoubleAt(bytes, 72, 0.6);
    putDoubleAt(bytes, 80, 1.0);
    return bytes;
}

class GammaFilesTest : public test::MachineTest {
protected:
    // Keeps the temp folder without a trailing backslash, so path() puts exactly one separator
    // between folder and name; a folder of "C:\Temp\" becomes "C:\Temp", and path(L"ramp") gives
    // "C:\Temp\ramp".
    GammaFilesTest()
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        folder_ = temp;
        if (!folder_.empty() && folder_.back() == L'\\')
            folder_.pop_back();
    }

    std::wstring path(const wchar_t* name) const { return folder_ + L"\\" + name; }

    std::wstring folder_;
};

// The values read() reports in the setting when the record was not accepted, or the file was empty
// or missing.
void expectDefaults(const VMK::_GDI_Setting& setting, const char* what)
{
    EXPECT_EQ(setting.size, 64) << what;
    EXPECT_EQ(setting.brightness, 0.5) << what;
    EXPECT_EQ(setting.contrast, 0.5) << what;
    EXPECT_EQ(setting.redGain, 1.0) << what;
    EXPECT_EQ(setting.greenGain, 1.0) << what;
    EXPECT_EQ(setting.blueGain, 1.0) << what;
    EXPECT_EQ(setting.colorPreset, 11) << what;
    EXPECT_EQ(setting.displayMode, 0) << what;
    EXPECT_EQ(setting.customRamp, 0) << what;
}

void expectNeutralGains(const VMK::UserRgb& gains, const char* what)
{
    EXPECT_EQ(gains.red, 1.0) << what;
    EXPECT_EQ(gains.green, 1.0) << what;
    EXPECT_EQ(gains.blue, 1.0) << what;
}

TEST_F(GammaFilesTest, SettingsAreWrittenAs88LittleEndianBytesWithReservedZeros)
{
    // The blue gain and size keep their defaults, 1.0 and 64, which match what settingsBytes()
    // holds at offsets 40 and 0.
    VMK::_GDI_Setting setting;
    setting.brightness = 0.25;
    setting.contrast = 0.75;
    setting.redGain = 0.5;
    setting.greenGain = 0.25;
    setting.colorPreset = 5;
    setting.displayMode = 3;
    setting.customRamp = 1;
    const std::wstring file = path(L"written");
    ASSERT_TRUE(VMK::GammaSettingsFile::write(file, setting, VMK::UserRgb{0.4, 0.6, 1.0}));
    EXPECT_EQ(test::fileBytes(file), settingsBytes());
    EXPECT_EQ(GetFileAttributesW((file + L".new").c_str()), INVALID_FILE_ATTRIBUTES) << "no file is left beside it";

    const VMK::GammaSettingsFile::Content content = VMK::GammaSettingsFile::read(file);
    EXPECT_TRUE(content.recordRead);
    EXPECT_TRUE(content.tailRead);
    EXPECT_EQ(content.setting.brightness, 0.25);
    EXPECT_EQ(content.setting.displayMode, 3);
    EXPECT_EQ(content.setting.customRamp, 1);
    EXPECT_EQ(content.userRgb.green, 0.6);
}

TEST_F(GammaFilesTest, ReadingSettingsFilesOfEverySize)
{
    // Each variant changes one field of the 88-byte image, so each case shows which part the
    // reader rejects: a bad value in the record loses only the record, and a bad tail gain loses
    // only the tail.
    Bytes withNan = settingsBytes();
    putDoubleAt(withNan, 16, std::numeric_limits<double>::quiet_NaN());
    Bytes hugeGain = settingsBytes();
    putDoubleAt(hugeGain, 24, 1e300);
    Bytes zeroGain = settingsBytes();
    putDoubleAt(zeroGain, 32, 0.0);
    Bytes tailTooBright = settingsBytes();
    putDoubleAt(tailTooBright, 72, 2.0);
    Bytes wrongSize = settingsBytes();
    putInt32At(wrongSize, 0, 88);
    Bytes recordOnly = settingsBytes();
    recordOnly.resize(64);
    Bytes shortButSized = settingsBytes();
    shortButSized.resize(30); // its size field still says 64

    struct Case {
        const char* name;
        Bytes bytes;
        bool recordRead;
        bool tailRead;
    };
    // The "empty" case counts as a record read yet carries the defaults, so the value check below
    // is skipped for it.
    const Case cases[] = {
        {"88 bytes", settingsBytes(), true, true},
        {"64 bytes", recordOnly, true, false},
        {"empty", Bytes(), true, false},
        {"30 bytes", shortButSized, false, false},
        {"NaN contrast", withNan, false, true},
        {"huge gain", hugeGain, false, true},
        {"gain 0", zeroGain, true, true},
        {"tail gain 2.0", tailTooBright, true, false},
        {"size field 88", wrongSize, false, true},
    };
    for (const Case& c : cases) {
        const std::wstring file = path(L"case");
        ASSERT_TRUE(test::writeFileBytes(file, c.bytes));
        const VMK::GammaSettingsFile::Content content = VMK::GammaSettingsFile::read(file);
        EXPECT_EQ(content.recordRead, c.recordRead) << c.name;
        EXPECT_EQ(content.tailRead, c.tailRead) << c.name;
        EXPECT_EQ(content.read(), c.recordRead || c.tailRead) << c.name;
        // Only a non-empty accepted record can be compared with the image's brightness and preset;
        // an empty one is compared with the defaults.
        if (c.recordRead && !c.bytes.empty()) {
            EXPECT_EQ(content.setting.brightness, 0.25) << c.name;
            EXPECT_EQ(content.setting.colorPreset, 5) << c.name;
        } else {
            expectDefaults(content.setting, c.name);
        }
        if (c.tailRead)
            EXPECT_EQ(content.userRgb.red, 0.4) << c.name;
        else
            expectNeutralGains(content.userRgb, c.name);
    }
    ASSERT_TRUE(test::writeFileBytes(path(L"zero"), zeroGain));
    EXPECT_EQ(VMK::GammaSettingsFile::read(path(L"zero")).setting.greenGain, 0.0) << "the file's range includes 0";

    // A missing file reads as nothing read, with every field at its default.
    const VMK::GammaSettingsFile::Content missing = VMK::GammaSettingsFile::read(path(L"missing"));
    EXPECT_FALSE(missing.read());
    expectDefaults(missing.setting, "missing");
}

TEST_F(GammaFilesTest, RampFilesRoundTripAndShortOnesKeepIdentityWhereTheyDoNotReach)
{
    // The identity ramp holds i * 257 at entry i, spanning 0 to 65535; for example, red[2] is 514
    // and blue[255] is 65535.
    VMK::GammaRampRecord written = VMK::GammaRampRecord::identity();
    written.red[0] = 0x1234;
    written.blue[255] = 1000;
    const std::wstring file = path(L"ramp");
    ASSERT_TRUE(VMK::GammaRampFile::write(file, written));
    const Bytes bytes = test::fileBytes(file);
    // 1540 bytes is a 4-byte size field plus three channels of 256 two-byte entries (1536). The
    // size field is 1540 itself, written 04 06 00 00, followed by red[0] = 0x1234 as 34 12 and
    // red[1] = 257 as 01 01.
    ASSERT_EQ(bytes.size(), 1540u);
    EXPECT_EQ((Bytes{bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7]}),
              (Bytes{0x04, 0x06, 0, 0, 0x34, 0x12, 0x01, 0x01}));
    // blue[255] is the last entry, in bytes 1538 and 1539, low byte first.
    EXPECT_EQ(bytes[1538], 1000 & 0xFF);
    EXPECT_EQ(bytes[1539], 1000 >> 8);

    VMK::GammaRampRecord read;
    ASSERT_TRUE(VMK::GammaRampFile::read(file, read));
    EXPECT_EQ(std::memcmp(&read, &written, sizeof(read)), 0);

    // The right size field and two red entries.
    ASSERT_TRUE(test::writeFileBytes(file, Bytes{0x04, 0x06, 0, 0, 0x10, 0, 0x20, 0}));
    // An eight-byte file with the right size field still reads, and every entry past the two red
    // ones keeps its identity value.
    ASSERT_TRUE(VMK::GammaRampFile::read(file, read));
    EXPECT_EQ(read.red[0], 0x10);
    EXPECT_EQ(read.red[1], 0x20);
    EXPECT_EQ(read.red[2], 2 * 257);
    EXPECT_EQ(read.blue[255], 65535);

    // A size field of 0x0605 no longer matches, so read fails and leaves the record as it was,
    // red[0] still 0.
    Bytes wrongField(bytes);
    wrongField[0] = 0x05;
    ASSERT_TRUE(test::writeFileBytes(file, wrongField));
    VMK::GammaRampRecord untouched = VMK::GammaRampRecord::identity();
    EXPECT_FALSE(VMK::GammaRampFile::read(file, untouched));
    EXPECT_EQ(untouched.red[0], 0);
    EXPECT_FALSE(VMK::GammaRampFile::read(path(L"missing"), untouched));
}

TEST_F(GammaFilesTest, TheIdentityNamesOneFileInsideTheFolder)
{
    // The identity is put between the folder and the file name with no separator of its own.
    EXPECT_EQ(VMK::gammaFilePath(L"C:\\data", L"DEL40EE (J42MC774133I)", L"gdi.settings"),
              L"C:\\data\\DEL40EE (J42MC774133I)gdi.settings");
    // An identity of ".." comes out as "__", so the path stays inside the folder.
    EXPECT_EQ(VMK::gammaFilePath(L"C:\\data", L"..", L"gdi.gammaramp"), L"C:\\data\\__gdi.gammaramp");
    // The separator after "C:\data" sits at index 7 and the drive's colon at index 1. Searching
    // from 8 and 2 shows that neither the backslashes nor the colon of the identity survive.
    const std::wstring hostile = VMK::gammaFilePath(L"C:\\data", L"AOC (..\\..\\x:y)", L"gdi.settings");
    EXPECT_EQ(hostile.find(L'\\', 8), std::wstring::npos) << std::string(hostile.begin(), hostile.end());
    EXPECT_EQ(hostile.find(L':', 2), std::wstring::npos);
}

} // namespace
