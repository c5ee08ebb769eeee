// Display identities: how they are made, and that as a key or file-name component they cannot
// reach outside their key or folder whatever the monitor reports.
#include <DisplayIdentity.h>
#include <EdidDecoder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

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

TEST(DisplayIdentity, OfARealMonitor)
{
    std::ifstream file(std::string(MONOVUE_TEST_DATA) + "/edid/000_Philips_PHLC107.bin", std::ios::binary);
    const std::vector<BYTE> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const auto edid = VMK::EdidDecoder::baseBlock(bytes.data(), bytes.size());
    ASSERT_TRUE(edid);
    EXPECT_EQ(VMK::displayUid(VMK::EdidDecoder::modelId(*edid), VMK::EdidDecoder::serialNumber(*edid)),
              L"PHLC107 (AU01602021029)");
}

TEST(DisplayIdentity, AsAKeyComponentItCannotChangeThePath)
{
    struct Case {
        std::wstring identity;
        std::wstring component;
    };
    const Case cases[] = {
        {L"DELA07B (Y1H5T2262KAL)", L"DELA07B (Y1H5T2262KAL)"},
        {L"Plug & Play Display (00000000)", L"Plug & Play Display (00000000)"},
        {L"ACR27A1 (..\\..\\Run)", L"ACR27A1 (.._.._Run)"},
        {L"ACR27A1 (../../etc)", L"ACR27A1 (.._.._etc)"},
        {L"a\\b/c:d*e?f\"g<h>i|j", L"a_b_c_d_e_f_g_h_i_j"},
        {L"C:\\Windows", L"C__Windows"},
        {std::wstring(L"tab\tnul\0x", 9), L"tab_nul_x"},
        {L"..", L"__"},
        {L".", L"_"},
        {L"...", L"___"},
        {L"", L"_"},
        {L"a.b..c", L"a.b..c"},
        {L"Caf\u00e9 (1)", L"Caf\u00e9 (1)"},
    };
    for (const Case& c : cases) {
        const std::wstring component = VMK::identityKeyComponent(c.identity);
        EXPECT_EQ(component, c.component);
        EXPECT_EQ(component.find_first_of(std::wstring(L"\\/:*?\"<>|\0", 10)), std::wstring::npos);
        EXPECT_FALSE(std::all_of(component.begin(), component.end(), [](wchar_t ch) { return ch == L'.'; }));
    }
}

} // namespace
