// EDID decoding: real monitors' EDIDs against their published decodings, and made-up blocks for
// the edge cases real monitors rarely show.
#include <EdidDecoder.h>
#include <PnpVendorTable.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace {

using VMK::EdidBlock;
using VMK::EdidDecoder;
using VMK::NativeMode;

// Reads the whole file as raw bytes. A file that fails to open is recorded as a test failure
// through EXPECT_TRUE, because ASSERT cannot be used in a function that returns a value; the
// function then returns an empty vector, which baseBlock rejects, so the caller's
// ASSERT_TRUE(edid) stops the test.
std::vector<BYTE> readEdidFile(const std::string& name)
{
    // The data folder comes from the MONOVUE_TEST_DATA build definition; every file named in this
    // test lives in its edid subfolder.
    std::ifstream file(std::string(MONOVUE_TEST_DATA) + "/edid/" + name, std::ios::binary);
    EXPECT_TRUE(file.is_open()) << name;
    // istreambuf_iterator copies every byte unformatted, whitespace values included, and each char
    // is converted to BYTE in the vector's range constructor.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// One expected decoding per EDID file, compared field by field with the decoder's output in
// DecodesRealMonitorsAsPublished.
struct RealMonitor {
    const char* file;
    const wchar_t* manufacturer;
    const wchar_t* modelId;
    const wchar_t* name;
    const wchar_t* serial;
    // Expected EdidDecoder::videoInput result; the synthetic block shows byte 20 = 0x85 decoding
    // as 5 and 0x0F as -1.
    int videoInput;
    // Expected nativeMode: the first detailed timing's size, with the rate rounded to whole hertz
    // and 59 or 61 taken as 60, so 59.950171 Hz is listed as 60.
    NativeMode native; // published first detailed timing, rate in whole hertz
};

// Manufacturer, product code, name and first detailed timing as published with each EDID (the
// published rate in the comment, rounded, with 59 and 61 read as 60); the serial-number
// descriptor's text, which the published decoding masks, else bytes 12 to 15.
const RealMonitor kRealMonitors[] = {
    {"000_Philips_PHLC107.bin", L"PHL", L"PHLC107", L"PHL 246E7", L"AU01602021029", 0, {1920, 1080, 60}}, // 60.0 Hz
    {"001_Goldstar_GSM5B40.bin", L"GSM", L"GSM5B40", L"BK550Y", L"104NTFA44907", 0, {1920, 1080, 60}}, // 60.0 Hz
    {"002_Philips_PHLC0CF.bin", L"PHL", L"PHLC0CF", L"PHL 223V5", L"ZVC1440000553", 0, {1920, 1080, 60}}, // 60.0 Hz
    {"003_AU_Optronics_CHR7511.bin", L"CHR", L"CHR7511", L"ch7511b", L"70030000", 5, {1024, 768, 60}}, // 60.00384 Hz
    {"004_Dell_DELA07B.bin", L"DEL", L"DELA07B", L"DELL U2412M", L"Y1H5T2262KAL", 5, {1920, 1200, 60}}, // 59.950171 Hz
    {"005_Lenovo_LEN0A14.bin", L"LEN", L"LEN0A14", L"LEN LS1922wA", L"01010101", -1, {1366, 768, 60}}, // 59.789541 Hz
    {"006_Dell_DELA0A4.bin", L"DEL", L"DELA0A4", L"DELL U2414H", L"9TG4641A3JCL", 0, {1920, 1080, 60}}, // 60.0 Hz
    {"007_Samsung_SAM0C18.bin", L"SAM", L"SAM0C18", L"S22E390", L"37484130", 0, {1920, 1080, 60}}, // 60.0 Hz
    {"008_Acer_ACR054F.bin", L"ACR", L"ACR054F", L"Acer X34 P", L"#ASNR43drY9Dd", 5, {3440, 1440, 60}}, // 59.972616 Hz
    {"009_Iiyama_IVM5601.bin", L"IVM", L"IVM5601", L"PLE2400WS", L"01C80000", 0, {1920, 1200, 60}}, // 59.950171 Hz
    {"010_Goldstar_GSM5B54.bin", L"GSM", L"GSM5B54", L"LG FULL HD", L"008NTLE92224", -1, {1920, 1080, 60}}, // 60.0 Hz
    {"011_LG_Display_LGD0540.bin", L"LGD", L"LGD0540", L"", L"00000000", 5, {1920, 1080, 60}}, // 60.020425 Hz
    {"012_Acer_ACR01A6.bin", L"ACR", L"ACR01A6", L"Acer S231HL", L"LNZ080104210", -1, {1920, 1080, 60}}, // 60.0 Hz
    {"013_Samsung_SAM02DA.bin", L"SAM", L"SAM02DA", L"SyncMaster", L"HVRQ101445", -1, {1680, 1050, 60}}, // 59.883253 Hz
    {"014_Goldstar_GSM59F1.bin", L"GSM", L"GSM59F1", L"LG ULTRAWIDE", L"DFBFFF7F", 0, {2560, 1080, 60}}, // 59.999534 Hz
    {"015_Sony_SNY8004.bin", L"SNY", L"SNY8004", L"SONY TV  *00", L"01010101", 0, {3840, 2160, 30}}, // 30.0 Hz
    {"016_Acer_ACR0753.bin", L"ACR", L"ACR0753", L"KG251Q", L"T8ZEE0128572", 5, {1920, 1080, 60}}, // 60.0 Hz
    {"017_Lenovo_LEN65F5.bin", L"LEN", L"LEN65F5", L"LEN D27-20B", L"01010101", 0, {1920, 1080, 60}}, // 60.0 Hz
    {"018_Samsung_SAM0A56.bin", L"SAM", L"SAM0A56", L"S23C570", L"HLND600120", -1, {1920, 1080, 60}}, // 60.0 Hz
    {"019_Lenovo_LEN4040.bin", L"LEN", L"LEN4040", L"", L"00000000", 0, {1024, 768, 60}}, // 60.00384 Hz
    {"020_HP_HWP2683.bin", L"HWP", L"HWP2683", L"HP L1940T", L"CNC61623M3", 0, {1280, 1024, 60}}, // 60.01974 Hz
    {"021_Dell_DEL40EE.bin", L"DEL", L"DEL40EE", L"DELL S2817Q", L"J42MC774133I", 5, {3840, 2160, 60}}, // 59.996625 Hz
    {"022_NEC_NEC65F2.bin", L"NEC", L"NEC65F2", L"NEC LCD1560M", L"3YB02648GA", 0, {1024, 768, 75}}, // 75.028582 Hz
    {"023_Goldstar_GSM56CF.bin", L"GSM", L"GSM56CF", L"W2261", L"437F0400", 0, {1920, 1080, 60}}, // 59.933878 Hz
    {"024_ViewSonic_VSCD239.bin", L"VSC", L"VSCD239", L"VG1655", L"W3W232421282", 0, {1920, 1080, 60}}, // 60.0 Hz
    {"025_BenQ_BNQ7F05.bin", L"BNQ", L"BNQ7F05", L"BenQ XL2420T", L"FCD00807SL0", 0, {1920, 1080, 60}}, // 60.0 Hz
    {"026_BOE_BOE07E7.bin", L"BOE", L"BOE07E7", L"BOE LCD      ", L"00000001", 5, {1920, 1080, 60}}, // 60.024351 Hz
    {"027_Acer_ACR06CD.bin", L"ACR", L"ACR06CD", L"KG271", L"TF5EE0098522", 0, {1920, 1080, 60}}, // 60.0 Hz
    {"028_Acer_ACR03E1.bin", L"ACR", L"ACR03E1", L"K222HQL", L"T0EEE0018513", 0, {1920, 1080, 60}}, // 60.0 Hz
    {"029_Others_RTK1010.bin", L"RTK", L"RTK1010", L"CX101", L"01000000", 0, {1920, 1200, 60}}, // 59.950171 Hz
    {"030_AOC_AOC2701.bin", L"AOC", L"AOC2701", L"27G1G4", L"96300000", 0, {1920, 1080, 60}}, // 60.0 Hz
    {"031_Ancor_Communications_ACI27A1.bin", L"ACI", L"ACI27A1", L"VS278", L"J4LMQS005900", 0, {1920, 1080, 60}}, // 60.0 Hz
    {"032_Philips_PHL0987.bin", L"PHL", L"PHL0987", L"PHL 271S9", L"UHB2411022364", 0, {1920, 1080, 60}}, // 60.0 Hz
    {"033_AOC_AOC2702.bin", L"AOC", L"AOC2702", L"27G2G4", L"GYGN1HA547018", 5, {1920, 1080, 60}}, // 60.0 Hz
    {"034_Goldstar_GSM772A.bin", L"GSM", L"GSM772A", L"LG QHD", L"99D50200", 5, {2560, 1440, 144}}, // 144.000162 Hz
    {"035_AU_Optronics_AUOD291.bin", L"AUO", L"AUOD291", L"", L"00000000", 5, {1920, 1200, 60}}, // 60.025902 Hz
    {"036_Samsung_SAM0426.bin", L"SAM", L"SAM0426", L"SyncMaster", L"34324454", 0, {1920, 1200, 60}}, // 59.950171 Hz
    {"037_Goldstar_GSM5B54.bin", L"GSM", L"GSM5B54", L"LG FULL HD", L"101NTFAFU115", -1, {1920, 1080, 60}}, // 60.0 Hz
    {"038_LG_Display_LGD0000.bin", L"LGD", L"LGD0000", L"", L"00000000", 5, {1920, 1080, 60}}, // 59.991478 Hz
    {"039_Samsung_SAM0D2C.bin", L"SAM", L"SAM0D2C", L"C24F390", L"HTQJC02781", 0, {1920, 1080, 60}}, // 60.0 Hz
    {"040_Chimei_Innolux_CMN162B.bin", L"CMN", L"CMN162B", L"", L"00000000", 5, {1920, 1200, 60}}, // 60.002801 Hz
    {"041_ASUS_AUS28BA.bin", L"AUS", L"AUS28BA", L"ASUS VG289", L"815C0200", 5, {3840, 2160, 60}}, // 59.996625 Hz
    {"042_Others_AAA0000.bin", L"AAA", L"AAA0000", L"HDTV", L"00000000", -1, {1366, 768, 60}}, // 59.964364 Hz
    {"043_Samsung_SAM0910.bin", L"SAM", L"SAM0910", L"SAMSUNG", L"00000000", 0, {1920, 1080, 60}}, // 60.0 Hz
    {"044_Samsung_SEC4251.bin", L"SEC", L"SEC4251", L"", L"00000000", 0, {1366, 768, 60}}, // 60.031185 Hz
    {"045_Ancor_Communications_ACI20A2.bin", L"ACI", L"ACI20A2", L"VW202", L"81LMQS078792", -1, {1680, 1050, 60}}, // 59.95425 Hz
    {"046_Acer_ACRAD04.bin", L"ACR", L"ACRAD04", L"Acer AL1722", L"ETL0408073", 0, {1280, 1024, 60}}, // 60.01974 Hz
    {"047_ViewSonic_VSCD22B.bin", L"VSC", L"VSCD22B", L"VG2439 SERIES", L"UBX182840794", -1, {1920, 1080, 60}}, // 60.0 Hz
    {"048_Iiyama_IVM482C.bin", L"IVM", L"IVM482C", L"PLE1900", L"0577372003359", 1, {1280, 1024, 60}}, // 60.01974 Hz
    {"049_Others_TXD2360.bin", L"TXD", L"TXD2360", L"HDMI", L"00000000", 0, {1920, 1080, 60}}, // 60.0 Hz
    {"050_Iiyama_IVM612F.bin", L"IVM", L"IVM612F", L"PL2492H", L"11510025A1991", 0, {1920, 1080, 60}}, // 60.0 Hz
    {"051_ASUS_AUS24AC.bin", L"AUS", L"AUS24AC", L"VG248", L"L8LMQS078962", 5, {1920, 1080, 120}}, // 119.982181 Hz
    {"052_HP_HWP26FC.bin", L"HWP", L"HWP26FC", L"HP L2245w", L"CZK9070399", 0, {1680, 1050, 60}}, // 59.95425 Hz
    {"053_Samsung_SAM036A.bin", L"SAM", L"SAM036A", L"SyncMaster", L"3432494B", 0, {1920, 1200, 60}}, // 59.950171 Hz
    {"054_AOC_AOC2402.bin", L"AOC", L"AOC2402", L"24G2W1G4", L"AWEM91A000711", 5, {1920, 1080, 60}}, // 60.0 Hz
    {"055_AOC_AOC2270.bin", L"AOC", L"AOC2270", L"2270W", L"ANWG71A000322", -1, {1920, 1080, 60}}, // 60.0 Hz
    {"056_AOC_AOC246A.bin", L"AOC", L"AOC246A", L"2460G5", L"C0020000", 0, {1920, 1080, 60}}, // 60.0 Hz
    {"057_HP_HWP3254.bin", L"HWP", L"HWP3254", L"HP 24xw", L"6CM6091Q99", 0, {1920, 1080, 60}}, // 60.0 Hz
    {"058_Hitachi_HTC1C47.bin", L"HTC", L"HTC1C47", L"", L"9CD41E31", 0, {1280, 800, 60}}, // 60.120494 Hz
    {"059_Dell_DEL4012.bin", L"DEL", L"DEL4012", L"DELL 1707FP", L"6418063U29SL", -1, {1280, 1024, 60}}, // 60.01974 Hz
};

// Every real file must yield a base block. The ASSERT inside the loop ends the whole test at the
// first file that does not, and SCOPED_TRACE puts the file name on every failure raised in that
// pass.
TEST(EdidDecoder, DecodesRealMonitorsAsPublished)
{
    for (const RealMonitor& monitor : kRealMonitors) {
        SCOPED_TRACE(monitor.file);
        const std::vector<BYTE> bytes = readEdidFile(monitor.file);
        // baseBlock returns an empty, false-testing result for unusable input; when it succeeds,
        // dereferencing gives the 128-byte block that every other decoder function takes.
        const auto edid = EdidDecoder::baseBlock(bytes.data(), bytes.size());
        ASSERT_TRUE(edid);
        EXPECT_EQ(EdidDecoder::manufacturerCode(*edid), monitor.manufacturer);
        EXPECT_EQ(EdidDecoder::modelId(*edid), monitor.modelId);
        EXPECT_EQ(EdidDecoder::monitorName(*edid), monitor.name);
        EXPECT_EQ(EdidDecoder::serialNumber(*edid), monitor.serial);
        EXPECT_EQ(EdidDecoder::videoInput(*edid), monitor.videoInput);
        EXPECT_EQ(EdidDecoder::nativeMode(*edid), monitor.native);
    }
}

// manufacturerName looks the three-letter code up in the vendor table. When the table has no row
// for it, the code itself is returned, as the AOC and BNQ cases show.
TEST(EdidDecoder, NamesTheManufacturerFromTheVendorTable)
{
    struct Case {
        const char* file;
        const wchar_t* manufacturer;
    };
    const Case cases[] = {
        {"004_Dell_DELA07B.bin", L"Dell"},
        {"001_Goldstar_GSM5B40.bin", L"LG Electronics"},
        {"007_Samsung_SAM0C18.bin", L"Samsung"},
        {"008_Acer_ACR054F.bin", L"Acer"},
        {"030_AOC_AOC2701.bin", L"AOC"}, // no row: the code itself
        {"025_BenQ_BNQ7F05.bin", L"BNQ"},
    };
    for (const Case& c : cases) {
        const std::vector<BYTE> bytes = readEdidFile(c.file);
        const auto edid = EdidDecoder::baseBlock(bytes.data(), bytes.size());
        ASSERT_TRUE(edid) << c.file;
        EXPECT_EQ(EdidDecoder::manufacturerName(*edid), c.manufacturer) << c.file;
    }
}

// nameOf compares the whole code exactly. A lower-case variant ("dEL"), a code that is too short
// ("DE") or too long ("DELL"), an unknown code ("KWZ") and the empty string all come back
// unchanged. Two codes may map to one name (CCP and EHJ both give Epson).
TEST(PnpVendorTable, MatchesCodesExactly)
{
    struct Case {
        const wchar_t* code;
        const wchar_t* name;
    };
    const Case cases[] = {
        {L"API", L"Acer"},         {L"ADE", L"STMicro"},      {L"ATE", L"NeoView"},
        {L"CCP", L"Epson"},        {L"EHJ", L"Epson"},        {L"ENC", L"Eizo"},
        {L"KTR", L"IMRI"},         {L"LGI", L"Future Power"}, {L"MAX", L"Belinea"},
        {L"MS_", L"Compaq"},       {L"OEC", L"Daytek"},       {L"SIB", L"Sanyo"},
        {L"TRU", L"Aashima"},      {L"ZRV", L"Zorv"},         {L"UNK", L"Legacy Display"},
        {L"QDV", L"TAVO"},         {L"KWZ", L"KWZ"},          {L"dEL", L"dEL"},
        {L"DE", L"DE"},            {L"DELL", L"DELL"},        {L"", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VMK::PnpVendorTable::nameOf(c.code), c.name) << c.code;

    // The table ends with exactly one terminating row whose code is empty. The row before it must
    // hold a real code, so a stray empty row cannot end a lookup early.
    const auto& last = VMK::PnpVendorTable::kRows[VMK::PnpVendorTable::kRowCount - 1];
    EXPECT_EQ(last.code[0], '\0');
    EXPECT_NE(VMK::PnpVendorTable::kRows[VMK::PnpVendorTable::kRowCount - 2].code[0], '\0');
}

// A base block with the given manufacturer/product bytes and descriptors, for edge cases.
class SyntheticEdid {
public:
    // Builds a minimal base block. It has the fixed 8-byte header, the manufacturer in bytes 8 and
    // 9 and the product code in bytes 10 and 11, low byte first. Bytes 12 to 15 hold the serial
    // number bytes, byte 20 the video input and byte 24 the feature flags. All other bytes stay
    // zero.
    SyntheticEdid()
    {
        const BYTE header[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
        std::copy(std::begin(header), std::end(header), block_.begin());
        // Three 5-bit letters, 1 to 26, packed big-endian: 0x0472 is 00001 00011 10010, which
        // gives A(1), C(3) and R(18).
        block_[8] = 0x04; // "ACR"
        block_[9] = 0x72;
        block_[10] = 0xA1; // product 0x27A1
        block_[11] = 0x27;
        // These four bytes are what serialNumber falls back to, printed in stored order as
        // upper-case hex: "1234AB0C".
        block_[12] = 0x12;
        block_[13] = 0x34;
        block_[14] = 0xAB;
        block_[15] = 0x0C;
        block_[20] = 0x85;
        // The tests treat bit 0x02 as the preferred-timing flag: setting byte 24 to 0x08 makes
        // nativeMode ignore the first timing and answer 1024x768 at 60 Hz.
        block_[24] = 0x0A; // preferred timing in the first descriptor
    }

    // A display descriptor (not a timing) with the tag and the 13 text bytes.
    SyntheticEdid& descriptor(int index, BYTE tag, std::initializer_list<BYTE> text)
    {
        // Descriptor n occupies bytes 54 + 18n to 71 + 18n, so index 0 to 3 covers bytes 54 to
        // 125. Index 0 is the slot that timing() writes, so a descriptor there replaces the
        // timing. Index 1 starts at byte 72, which is why the name test pokes byte 72 + 4.
        BYTE* d = block_.data() + 54 + 18 * index;
        // Zeroing the slot makes bytes 0 to 2 zero, which marks a display descriptor rather than a
        // timing, and leaves byte 4 zero, which monitorName requires.
        std::fill(d, d + 18, BYTE{0});
        d[3] = tag;
        // The 13 text bytes (5 to 17) are padded with blanks before the text is copied. A shorter
        // text therefore keeps trailing blanks, which the "trailing blanks kept" case relies on.
        std::fill(d + 5, d + 18, BYTE{' '});
        std::copy(text.begin(), text.end(), d + 5);
        return *this;
    }

    // A std::string overload is used so that text can hold an embedded zero byte ("AB\0CD\n") or
    // bytes above 0x7F. The empty-list call clears the slot, sets the tag and blank-pads it; the
    // string's bytes are then copied over the text area.
    SyntheticEdid& descriptor(int index, BYTE tag, const std::string& text)
    {
        std::initializer_list<BYTE> none{};
        descriptor(index, tag, none);
        std::copy(text.begin(), text.end(), block_.data() + 54 + 18 * index + 5);
        return *this;
    }

    // Writes the first detailed timing. Bytes 0 and 1 hold the pixel clock in 10 kHz units, low
    // byte first. Bytes 2, 3, 5 and 6 hold the low 8 bits of each size. Bytes 4 and 7 hold the
    // high nibbles. Only bytes 54 to 61 are touched.
    SyntheticEdid& timing(DWORD pixelClock, DWORD width, DWORD horizontalBlanking, DWORD height,
                          DWORD verticalBlanking)
    {
        BYTE* t = block_.data() + 54;
        t[0] = static_cast<BYTE>(pixelClock);
        t[1] = static_cast<BYTE>(pixelClock >> 8);
        t[2] = static_cast<BYTE>(width);
        t[3] = static_cast<BYTE>(horizontalBlanking);
        // Packs width bits 8 to 11 into the upper nibble and blanking bits 8 to 11 into the lower
        // one. For example, width 3840 (0xF00) and blanking 160 (0xA0) give t[2] = 0x00, t[3] =
        // 0xA0 and t[4] = 0xF0.
        t[4] = static_cast<BYTE>((width >> 8) << 4 | (horizontalBlanking >> 8));
        t[5] = static_cast<BYTE>(height);
        t[6] = static_cast<BYTE>(verticalBlanking);
        t[7] = static_cast<BYTE>((height >> 8) << 4 | (verticalBlanking >> 8));
        return *this;
    }

    // Overwrites one raw byte and returns the builder, so cases can chain edits after descriptor()
    // or timing().
    SyntheticEdid& set(size_t offset, BYTE value)
    {
        block_[offset] = value;
        return *this;
    }

    // Returns a reference to the builder's own block; each Case keeps its own SyntheticEdid copy,
    // so the reference stays valid for the loop.
    const EdidBlock& block() const { return block_; }

private:
    EdidBlock block_{};
};

// Display descriptor tags written at byte 3 of a descriptor: monitor name, serial text and range
// limits.
constexpr BYTE kName = 0xFC;
constexpr BYTE kSerial = 0xFF;
constexpr BYTE kRangeLimits = 0xFD;

// modelId is the manufacturer code followed by the product code as four upper-case hex digits. The
// bytes 0xA1, 0x27 are read low byte first and give 27A1.
TEST(EdidDecoder, IdentifiesTheManufacturerAndModel)
{
    const SyntheticEdid edid;
    EXPECT_EQ(EdidDecoder::manufacturerCode(edid.block()), L"ACR");
    EXPECT_EQ(EdidDecoder::modelId(edid.block()), L"ACR27A1");
    EXPECT_EQ(EdidDecoder::videoInput(edid.block()), 5);
    EXPECT_EQ(EdidDecoder::videoInput(SyntheticEdid().set(20, 0x0F).block()), -1);
}

// The name comes from the first name descriptor whose byte 4 is zero. It ends at a line feed or a
// zero byte, otherwise it keeps all 13 bytes, blanks included. Bytes above 0x7F become the same
// code point (0xE9 becomes U+00E9). A leading line feed gives an empty name.
TEST(EdidDecoder, MonitorNameIsTheTextBeforeTheLineFeed)
{
    struct Case {
        const char* what;
        SyntheticEdid edid;
        std::wstring name;
    };
    const Case cases[] = {
        {"name, line feed, blanks", SyntheticEdid().descriptor(1, kName, "DELL U2412M\n"), L"DELL U2412M"},
        {"all 13 bytes", SyntheticEdid().descriptor(1, kName, "ABCDEFGHIJKLM"), L"ABCDEFGHIJKLM"},
        {"trailing blanks kept", SyntheticEdid().descriptor(1, kName, "BOE LCD"), L"BOE LCD      "},
        {"in the last descriptor", SyntheticEdid().descriptor(3, kName, "LAST\n"), L"LAST"},
        {"first of two", SyntheticEdid().descriptor(1, kName, "ONE\n").descriptor(2, kName, "TWO\n"), L"ONE"},
        {"none", SyntheticEdid().descriptor(1, kRangeLimits, "NAME\n"), L""},
        {"byte 4 not zero", SyntheticEdid().descriptor(1, kName, "NAME\n").set(72 + 4, 1), L""},
        {"line feed first", SyntheticEdid().descriptor(1, kName, "\nNAME"), L""},
        {"zero byte ends it", SyntheticEdid().descriptor(1, kName, std::string("AB\0CD\n", 6)), L"AB"},
        {"8-bit text widened", SyntheticEdid().descriptor(1, kName, "Caf\xe9\n"), L"Caf\u00e9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EdidDecoder::monitorName(c.edid.block()), c.name) << c.what;
}

// Serial text ends at a line feed, but a zero byte does not end it. Unlike the name, every byte
// below 0x20 or above 0x7F becomes a blank, while 0x7F is kept. Trailing blanks are not trimmed.
// In these cases the fallback to bytes 12 to 15 happens only when the text is empty or there is no
// serial descriptor.
TEST(EdidDecoder, SerialFallsBackToTheSerialNumberBytes)
{
    struct Case {
        const char* what;
        SyntheticEdid edid;
        std::wstring serial;
    };
    const Case cases[] = {
        {"text, line feed", SyntheticEdid().descriptor(0, kSerial, "ZVC1440000553"), L"ZVC1440000553"},
        {"text, line feed, blanks", SyntheticEdid().descriptor(2, kSerial, "AB12\n"), L"AB12"},
        {"blanks and control bytes stay as blanks",
         SyntheticEdid().descriptor(1, kSerial, {' ', 0x01, 0x1F, 0x00, 0x7F, 0x80, 0xFF, ' ', ' ', ' ', ' ', ' ', ' '}),
         L"    \x7f        "},
        {"control bytes inside", SyntheticEdid().descriptor(1, kSerial, {'A', 0x09, 'B', '\n'}), L"A B"},
        {"line feed first", SyntheticEdid().descriptor(1, kSerial, "\nSERIAL"), L"1234AB0C"},
        {"no serial descriptor", SyntheticEdid().descriptor(1, kName, "NAME\n"), L"1234AB0C"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EdidDecoder::serialNumber(c.edid.block()), c.serial) << c.what;
}

// rate = pixel clock × 10000 / ((width + horizontal blanking) × (height + vertical blanking)). For
// example, 148500000 / (2200 × 1125) = 60. The result is rounded to the nearest hertz, and 59 or
// 61 become 60. So 59.2 and 60.6 give 60, while 58.4 gives 58 and 74.6 gives 75. A zero clock or a
// zero total gives 60, and the size fields are still passed through.
TEST(EdidDecoder, NativeModeRoundsTheRefreshRate)
{
    struct Case {
        const char* what;
        SyntheticEdid edid;
        NativeMode mode;
    };
    const Case cases[] = {
        {"148.5 MHz 1920x1080", SyntheticEdid().timing(14850, 1920, 280, 1080, 45), {1920, 1080, 60}},
        {"59.2 Hz", SyntheticEdid().timing(14652, 1920, 280, 1080, 45), {1920, 1080, 60}},
        {"60.6 Hz", SyntheticEdid().timing(14999, 1920, 280, 1080, 45), {1920, 1080, 60}},
        {"143.9 Hz", SyntheticEdid().timing(57967, 2560, 160, 1440, 41), {2560, 1440, 144}},
        {"74.6 Hz", SyntheticEdid().timing(18464, 1920, 280, 1080, 45), {1920, 1080, 75}},
        {"58.4 Hz", SyntheticEdid().timing(14454, 1920, 280, 1080, 45), {1920, 1080, 58}},
        {"widths above 255", SyntheticEdid().timing(53325, 3840, 160, 2160, 62), {3840, 2160, 60}},
        {"pixel clock 0", SyntheticEdid().timing(0, 1920, 280, 1080, 45), {1920, 1080, 60}},
        {"zero totals", SyntheticEdid().timing(14850, 0, 0, 0, 0), {0, 0, 60}},
        {"zero horizontal total", SyntheticEdid().timing(14850, 0, 0, 1080, 45), {0, 1080, 60}},
        {"zero vertical total", SyntheticEdid().timing(14850, 1920, 280, 0, 0), {1920, 0, 60}},
        {"no preferred timing", SyntheticEdid().timing(14850, 1920, 280, 1080, 45).set(24, 0x08), {1024, 768, 60}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EdidDecoder::nativeMode(c.edid.block()), c.mode) << c.what;
}

// This file holds the base block plus extension blocks, 512 bytes in all. A null pointer or fewer
// than 128 bytes gives no block. Any longer input yields exactly its first 128 bytes, so the
// result equals the one from a 128-byte input.
TEST(EdidDecoder, AMissingOrShortEdidIsNoEdid)
{
    const std::vector<BYTE> bytes = readEdidFile("006_Dell_DELA0A4.bin");
    ASSERT_EQ(bytes.size(), 512u);
    EXPECT_FALSE(EdidDecoder::baseBlock(nullptr, 128));
    EXPECT_FALSE(EdidDecoder::baseBlock(bytes.data(), 0));
    EXPECT_FALSE(EdidDecoder::baseBlock(bytes.data(), 127));

    const auto base = EdidDecoder::baseBlock(bytes.data(), 128);
    ASSERT_TRUE(base);
    EXPECT_TRUE(std::equal(base->begin(), base->end(), bytes.begin()));
    const auto withExtensions = EdidDecoder::baseBlock(bytes.data(), bytes.size());
    ASSERT_TRUE(withExtensions);
    EXPECT_EQ(*withExtensions, *base);
}

// The interface takes a bare pointer with no length. These checks show a non-null block giving
// true together with its decoded text, and a null pointer giving false. In both cases the output
// is overwritten, never left holding its earlier value.
TEST(EdidDecoder, InterfaceAnswersFalseOnlyForANullPointer)
{
    const EdidDecoder decoder;
    const VMK::IDisplayEdid& edidDecoders = decoder;
    const SyntheticEdid edid = SyntheticEdid().descriptor(1, kName, "NAME\n").descriptor(2, kSerial, "S1\n");

    std::wstring text = L"stale";
    EXPECT_TRUE(edidDecoders.getModelId(edid.block().data(), text));
    EXPECT_EQ(text, L"ACR27A1");
    EXPECT_TRUE(edidDecoders.getMonitorName(edid.block().data(), text));
    EXPECT_EQ(text, L"NAME");
    EXPECT_TRUE(edidDecoders.getSerial(edid.block().data(), text));
    EXPECT_EQ(text, L"S1");

    // Presetting "stale" before each null call proves that the false path clears the output to
    // empty rather than leaving it alone.
    text = L"stale";
    EXPECT_FALSE(edidDecoders.getModelId(nullptr, text));
    EXPECT_EQ(text, L"");
    text = L"stale";
    EXPECT_FALSE(edidDecoders.getMonitorName(nullptr, text));
    EXPECT_EQ(text, L"");
    text = L"stale";
    EXPECT_FALSE(edidDecoders.getSerial(nullptr, text));
    EXPECT_EQ(text, L"");
}

} // namespace
