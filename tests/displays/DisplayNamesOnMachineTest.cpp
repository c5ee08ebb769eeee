// The names menus and pages give the default machine's displays through the real displays
// plug-in (a Dell S2817Q and an AOC 2270W), before and after the user clones the desktop with
// Win+P.
#include "support/MachineTest.h"

#include <DisplayUtil.h>
#include <DisplayUtil_Tavo.h>
#include <DisplaysOnlyProduct.h>
#include <IDisplay.h>

#include <windows.h>

#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>

namespace {

using Names = std::list<std::wstring>;

class DisplayNamesOnMachineTest : public test::MachineTest {
protected:
    // product is created by its default member initializer before this body runs. The plug-in is
    // looked up only after start(). If the cast fails, displays is left null, which each test
    // checks first.
    DisplayNamesOnMachineTest()
    {
        product->start();
        displays = dynamic_cast<VMK::IDisplay*>(product->getPlugin(VMK::kDisplaysPluginId));
    }
    ~DisplayNamesOnMachineTest() override { product->stop(); }

    Names namesOf(VMK::DisplayUtil& util)
    {
        Names names;
        util.getDisplayNames(names);
        return names;
    }

    // Every name leads back to its display.
    void expectNamesFindTheirDisplays(VMK::DisplayUtil& util)
    {
        // Only active displays are checked. For each one, the name made from its id must map back
        // to the same id through idByName. A failure prints the id in hex.
        std::list<VMK::DisplayInfo> records;
        ASSERT_TRUE(displays->getActiveDisplayInfos(records));
        for (const VMK::DisplayInfo& record : records) {
            const DWORD id = static_cast<DWORD>(record.displayId);
            EXPECT_EQ(util.idByName(util.getDisplayName(id)), id) << std::hex << id;
        }
    }

    std::unique_ptr<VMK::DisplaysOnlyProduct> product = std::make_unique<VMK::DisplaysOnlyProduct>();
    VMK::IDisplay* displays = nullptr;
};

TEST_F(DisplayNamesOnMachineTest, NamesOfTheTwoMonitors)
{
    ASSERT_NE(displays, nullptr);
    VMK::DisplayUtil plain(displays);
    VMK::DisplayUtil_Tavo brand(displays);
    // The plain names end with the serial in parentheses. The Tavo names leave it out. Both number
    // the displays in the form "1 - ".
    EXPECT_EQ(namesOf(plain), (Names{L"1 - DELL S2817Q(J42MC774133I)", L"2 - 2270W(ANWG71A000322)"}));
    EXPECT_EQ(namesOf(brand), (Names{L"1 - DELL S2817Q", L"2 - 2270W"}));
    expectNamesFindTheirDisplays(plain);
    expectNamesFindTheirDisplays(brand);
}

TEST_F(DisplayNamesOnMachineTest, ClonedDisplaysNameTheirAdapterPartner)
{
    ASSERT_NE(displays, nullptr);
    // Null path and mode arrays with SDC_TOPOLOGY_CLONE apply Windows' stored clone topology, as
    // Win+P does. reEnumerate makes the plug-in read the new layout before any names are built.
    ASSERT_EQ(SetDisplayConfig(0, nullptr, 0, nullptr, SDC_APPLY | SDC_TOPOLOGY_CLONE), ERROR_SUCCESS);
    ASSERT_TRUE(displays->reEnumerate());
    VMK::DisplayUtil_Tavo brand(displays);
    // A cloned display's number becomes "own|partner": the Dell is 1|2 and the 2270W is 2|1.
    EXPECT_EQ(namesOf(brand), (Names{L"1|2 - DELL S2817Q", L"2|1 - 2270W"}));
    expectNamesFindTheirDisplays(brand);
}

} // namespace
