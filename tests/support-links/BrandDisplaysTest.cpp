// The brand-monitor tests over display records.
#include "support/MachineTest.h"

#include <BrandDisplays.h>

#include <windows.h>

#include <list>

namespace {

VMK::DisplayInfo display(const wchar_t* manufacturer, const wchar_t* name)
{
    VMK::DisplayInfo info;
    info.manufacturer = manufacturer;
    info.monitorName = name;
    return info;
}

class BrandDisplaysTest : public test::MachineTest {
protected:
    // The user's "CommericalConnected", or -1 when there is none.
    LONG commercialConnected()
    {
        DWORD value = 0;
        DWORD size = sizeof value;
        if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Vellmark\\TAVO Monovue", L"CommericalConnected",
                         RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
            return -1;
        return static_cast<LONG>(value);
    }
};

TEST_F(BrandDisplaysTest, BrandMonitorsAreCountedByManufacturer)
{
    const std::list<VMK::DisplayInfo> displays = {
        display(L"TAVO", L"QXM27"), display(L"KWZ", L"JYT71"), display(L"Dell", L"S2817Q"),
        display(L"tavo", L"lower case is another maker"), display(L"KWZ Displays", L"X"),
    };
    EXPECT_EQ(VMK::CountBrandDisplays(displays), 3);
    EXPECT_EQ(VMK::CountBrandDisplays({}), 0);
}

TEST_F(BrandDisplaysTest, ACommercialModelIsRememberedAndOthersWriteNothing)
{
    EXPECT_FALSE(VMK::DetectCommercialDisplay(display(L"TAVO", L"QXM27"))); // the brand name alone is not the maker's code
    EXPECT_FALSE(VMK::DetectCommercialDisplay(display(L"KWZ", L"JYT71")));
    EXPECT_FALSE(VMK::DetectCommercialDisplay(display(L"Dell", L"QVR24")));
    EXPECT_EQ(commercialConnected(), -1);

    EXPECT_TRUE(VMK::DetectCommercialDisplay(display(L"KWZ", L"QVR24")));
    EXPECT_EQ(commercialConnected(), 1);
    // Nothing sets it back.
    EXPECT_FALSE(VMK::DetectCommercialDisplay(display(L"KWZ", L"JYT71")));
    EXPECT_EQ(commercialConnected(), 1);
    EXPECT_TRUE(VMK::DetectCommercialDisplay(display(L"KWZ", L"Pro QXM32")));
}

TEST_F(BrandDisplaysTest, TheJyt71ModelWithoutItsMVariant)
{
    EXPECT_TRUE(VMK::IsJYT71Display(display(L"KWZ", L"JYT71")));
    EXPECT_TRUE(VMK::IsJYT71Display(display(L"KWZ", L"JYT71Q")));
    EXPECT_FALSE(VMK::IsJYT71Display(display(L"KWZ", L"JYT71M")));
    EXPECT_FALSE(VMK::IsJYT71Display(display(L"TAVO", L"JYT71")));
    EXPECT_FALSE(VMK::IsJYT71Display(display(L"KWZ", L"JYT72")));
}

} // namespace
