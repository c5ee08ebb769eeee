// The brand's display names in the menus, and the small model's name the tray menu reads.
#include <DisplayUtil_Tavo.h>
#include <RememberedModelName.h>

#include <gtest/gtest.h>

namespace {

// Only the manufacturer and monitor name are set. All other fields keep their defaults.
VMK::DisplayInfo display(const wchar_t* manufacturer, const std::wstring& monitorName)
{
    VMK::DisplayInfo record;
    record.manufacturer = manufacturer;
    record.monitorName = monitorName;
    return record;
}

TEST(DisplayNameTest, TheBrandsMonitorsCarryTheBrandOnce)
{
    struct Case {
        const wchar_t* manufacturer;
        std::wstring monitorName;
        std::wstring expected;
    };
    // The brand prefix is added for the two manufacturers shown and is not doubled. A name already
    // starting with a prefix is kept as it is. An empty name gives "Generic Display". A
    // 400-character name is cut so that prefix, space and 294 characters make 299.
    const Case cases[] = {
        {L"TAVO Inc.", L"XY27", L"TAVO XY27"},
        {L"KWZ", L"JYT27Q", L"TAVO JYT27Q"},
        {L"TAVO Inc.", L"TAVO XY27", L"TAVO XY27"},
        {L"KWZ", L"KWZ XY27", L"KWZ XY27"},
        {L"Dell Inc.", L"DELL S2817Q", L"DELL S2817Q"},
        {L"KWZ", L"", L"Generic Display"},
        {L"Dell Inc.", L"", L"Generic Display"},
        {L"KWZ", std::wstring(400, L'x'), L"TAVO " + std::wstring(294, L'x')},
    };
    VMK::DisplayUtil_Tavo names;
    for (const Case& c : cases)
        EXPECT_EQ(names.formatName(display(c.manufacturer, c.monitorName)), c.expected) << c.manufacturer;
}

TEST(DisplayNameTest, ASmallBrandModelIsRememberedForTheTrayMenu)
{
    // rememberedModelName is state shared across calls. Another manufacturer's model leaves it
    // empty. After JYT42D, formatting JYT27Q does not change it.
    VMK::DisplayUtil_Tavo names;
    names.formatName(display(L"Dell Inc.", L"JYT48D"));
    EXPECT_EQ(VMK::rememberedModelName(), L"");
    names.formatName(display(L"KWZ", L"JYT42D"));
    names.formatName(display(L"KWZ", L"JYT27Q"));
    EXPECT_EQ(VMK::rememberedModelName(), L"JYT42D");
}

} // namespace
