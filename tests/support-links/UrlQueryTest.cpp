// Query values are percent-encoded whole, and a capped query keeps whole fields.
#include "support/MachineTest.h"

#include <UrlQuery.h>
#include <WebAddress.h>

#include <sim/Text.h>

#include <string>

namespace {

class UrlQueryTest : public test::MachineTest {};

TEST_F(UrlQueryTest, EveryByteOutsideTheUnreservedSetIsEncoded)
{
    const struct {
        const wchar_t* value;
        const wchar_t* escaped;
    } cases[] = {
        // Plain values of drivers and versions come out as they always did.
        {L"NVIDIA GeForce RTX 3060", L"NVIDIA%20GeForce%20RTX%203060"},
        {L"31.0.15.3623", L"31.0.15.3623"},
        {L"WIN10_64", L"WIN10_64"},
        {L"support@tavo.example", L"support%40tavo.example"},
        {L"a$b+c,d/e:f;g?h", L"a%24b%2Bc%2Cd%2Fe%3Af%3Bg%3Fh"},
        {L"~-._", L"~-._"},
        // Characters that would add fields, cut the address or start an escape.
        {L"Q&A=1#top%20", L"Q%26A%3D1%23top%2520"},
        {L"Intel(R) UHD", L"Intel%28R%29%20UHD"},
        {L"\"<>'\\^`{|}!*[]", L"%22%3C%3E%27%5C%5E%60%7B%7C%7D%21%2A%5B%5D"},
        // Text beyond ASCII by its UTF-8 bytes; control characters too.
        {L"\u00e9\u20ac", L"%C3%A9%E2%82%AC"},
        {L"a\nb\tc", L"a%0Ab%09c"},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VMK::EscapeQueryValue(c.value), c.escaped) << sim::toUtf8(c.value);
    // 8-bit text (the installation's data file) keeps its bytes as they are.
    EXPECT_EQ(VMK::EscapeQueryBytes("KWZ-\xE9&#"), L"KWZ-%E9%26%23");
}

TEST_F(UrlQueryTest, FieldsKeepTheirKeysAndACappedQueryEndsAtAWholeField)
{
    VMK::UrlQuery query(30);
    EXPECT_TRUE(query.add(L"&MFG0=", L"A&B"));         // 12 characters
    EXPECT_TRUE(query.add(L"&PNP0=", L"KWZ1234"));     // 13: 25 in all
    EXPECT_FALSE(query.add(L"&MFG1=", L"#"));          // 9 more would make 34
    EXPECT_FALSE(query.addVerbatim(L"&COUNT=2"));      // would fit, but the query is closed
    EXPECT_EQ(query.text(), L"&MFG0=A%26B&PNP0=KWZ1234");

    // A field that fits exactly still goes in.
    VMK::UrlQuery exact(9);
    EXPECT_TRUE(exact.add(L"&A=", L"#&"));
    EXPECT_EQ(exact.text(), L"&A=%23%26");
    EXPECT_FALSE(exact.add(L"", L"x"));
}

TEST_F(UrlQueryTest, OnlyHttpAndHttpsAddressesAreWebAddresses)
{
    const struct {
        const wchar_t* address;
        bool web;
    } cases[] = {
        {L"https://support.tavo.example/monovue?BUILD=1", true},
        {L"HTTP://support.tavo.example/", true},
        {L"http://10.0.0.1", true},
        {L"C:\\Windows\\System32\\calc.exe", false},
        {L"file:///C:/Windows/System32/calc.exe", false},
        {L"ms-settings:display", false},
        {L"javascript:alert(1)", false},
        {L"httpx://support.tavo.example/", false},
        {L"http://", false},
        {L"http:///etc", false},
        {L"https://support.tavo.example/a b", false},
        {L" https://support.tavo.example/", false},
        {L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VMK::IsWebAddress(c.address), c.web) << sim::toUtf8(c.address);
}

} // namespace
