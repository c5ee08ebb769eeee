// Display identities: how they are made from a monitor's model id and serial.
#include <DisplayIdentity.h>
#include <EdidDecoder.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Each case shows one rule. An empty model id becomes "Plug & Play Display". An empty serial
// becomes "00000000". A serial of blanks is kept exactly as given, so only an empty serial is
// replaced.
TEST(DisplayIdentity, IsTheModelIdAndTheSerialInParentheses)
{
    struct Case {
        std::wstring modelId;
        std::wstring serial;
        std::wstring uid;
    };
    const Case cases[] = {
        {L"DELA07B", L"Y1H5T2262KAL", L"DELA07B (Y1H5T2262KAL)"},
        {L"", L"Y1H5T2262KAL", L"Plug & Play Display (Y1H5T2262KAL)"},
        {L"DELA07B", L"", L"DELA07B (00000000)"},
        {L"", L"10001", L"Plug & Play Display (10001)"},
        {L"ACR27A1", L"    ", L"ACR27A1 (    )"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VMK::displayUid(c.modelId, c.serial), c.uid);
}

TEST(DisplayIdentity, OfATwinCarriesItsDeviceInstanceAfterItsSerial)
{
    VMK::DisplayInfo record;
    record.modelId = L"DELA07B";
    record.twinInstance = L"5&2a7b3c&0&UID4353";
    // With no serial set, the zero serial still comes first, and the twin's device instance
    // follows it after a "#".
    EXPECT_EQ(VMK::displayUidOf(record), L"DELA07B (00000000#5&2a7b3c&0&UID4353)");
    record.serialNumber = L"Y1H5T2262KAL";
    EXPECT_EQ(VMK::displayUidOf(record), L"DELA07B (Y1H5T2262KAL#5&2a7b3c&0&UID4353)");
    // twinSerial adds "#" and the instance to whatever serial it is given, not only to the
    // record's own serial.
    EXPECT_EQ(VMK::twinSerial(L"0000-0000", record), L"0000-0000#5&2a7b3c&0&UID4353");
    // Once the instance is cleared, both calls give back the plain form with no "#" part.
    record.twinInstance.clear();
    EXPECT_EQ(VMK::displayUidOf(record), L"DELA07B (Y1H5T2262KAL)");
    EXPECT_EQ(VMK::twinSerial(L"0000-0000", record), L"0000-0000");
}

TEST(DisplayIdentity, OfARealMonitor)
{
    // Reads a stored EDID dump from the directory named by MONOVUE_TEST_DATA. If the file is
    // missing, the byte vector is empty.
    std::ifstream file(std::string(MONOVUE_TEST_DATA) + "/edid/000_Philips_PHLC107.bin", std::ios::binary);
    const std::vector<BYTE> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    // baseBlock gives back an optional-like result. The ASSERT stops the test before it
    // dereferences an empty one.
    const auto edid = VMK::EdidDecoder::baseBlock(bytes.data(), bytes.size());
    ASSERT_TRUE(edid);
    // The model id and serial are decoded from the EDID bytes, then joined by the same rule as the
    // table above.
    EXPECT_EQ(VMK::displayUid(VMK::EdidDecoder::modelId(*edid), VMK::EdidDecoder::serialNumber(*edid)),
              L"PHLC107 (AU01602021029)");
}

} // namespace
