// The "display" view model through the program's own product, its real displays and DDC/CI
// plug-ins and the main dialog's external object, as page script reaches it: on the default
// machine (the DELL S2817Q beside an AOC) the current display is chosen by name, the DELL's
// desktop turns, the monitors clone and extend and identify shows the numbers; on the brand's
// desk the colour-mode resets, the picture-by-picture inputs and the on-screen moves reach the
// gaming monitor's bus.
#include "MainDialogFixture.h"
#include "ViewModelRequests.h"

#include "displays/ShownLayout.h"
#include "support/BrandDesk.h"
#include "support/DdcWrites.h"
#include "support/MonitorSource.h"

#include <DisplayUtil_Tavo.h>
#include <IDisplay.h>

#include <sim/Desktop.h>
#include <sim/Machine.h>

#include <algorithm>

namespace {

constexpr const char* kDell = "dell-s2817q";
// The identify overlays' window class.
constexpr const wchar_t* kIdentifyClass = L"vmkDisplayIndetifyWindowClass";

class DisplayPageRequests : public test::MainDialogTest {
protected:
    explicit DisplayPageRequests(std::string description) : MainDialogTest(std::move(description)) {}
    void SetUp() override
    {
        startProduct();
        installPage();
        openMainDialog();
        mainPage().defineFunction(L"update_Data", nullptr);
    }

    std::wstring getData(const std::wstring& name) { return js(L"getData", {text(name)}).asText(); }
    bool setData(const std::wstring& name, const std::wstring& value)
    {
        return js(L"setData", {text(name), text(value)}).asBoolean();
    }
    std::wstring call(const std::wstring& name, const std::wstring& arguments)
    {
        return js(L"call", {text(name), text(arguments)}).asText();
    }
    // Whether the page has had an "update_Data" call whose name is `name`, once the dialog's
    // queue is handled.
    bool pageHeard(const std::wstring& name)
    {
        pumpMain();
        const auto calls = mainPage().callsOf(L"update_Data");
        return std::any_of(calls.begin(), calls.end(), [&name](const std::vector<std::wstring>& arguments) {
            return !arguments.empty() && arguments[0].find(L"\"name\":\"" + name + L"\"") != std::wstring::npos;
        });
    }
    VMK::IDisplay& displays() { return *dynamic_cast<VMK::IDisplay*>(product().getPlugin(VMK::kDisplaysPluginId)); }
    // The active display whose model id begins with `model` or whose EDID name it is; an empty
    // record when there is none.
    VMK::DisplayInfo displayOf(const std::wstring& model)
    {
        std::list<VMK::DisplayInfo> records;
        displays().getActiveDisplayInfos(records);
        for (const VMK::DisplayInfo& record : records)
            if (record.modelId.rfind(model, 0) == 0 || record.monitorName == model)
                return record;
        ADD_FAILURE() << "no display of model " << test::narrow(model);
        return {};
    }
    // The name the page shows for the display.
    std::wstring pageNameOf(const VMK::DisplayInfo& record)
    {
        return VMK::DisplayUtil_Tavo(&displays()).getDisplayName(static_cast<DWORD>(record.displayId));
    }
};

class DisplayThroughProductTest : public DisplayPageRequests {
protected:
    DisplayThroughProductTest() : DisplayPageRequests(sim::defaultMachineDescription()) {}

    std::optional<test::Shown> shown(const std::wstring& monitor)
    {
        return test::shownOf(machine().component<sim::Displays>(), monitor);
    }
    size_t identifyOverlaysShown()
    {
        const auto windows = machine().component<sim::Desktop>().windows();
        return std::count_if(windows.begin(), windows.end(), [](const sim::DesktopWindow& window) {
            return window.className == kIdentifyClass && !window.messageOnly && window.visible;
        });
    }
};

TEST_F(DisplayThroughProductTest, OneViewModelAnswersUnderEveryNameItIsRegisteredAs)
{
    for (const wchar_t* name : {L"display", L"hotkey", L"hotkeys", L"colormode", L"adjust"}) {
        EXPECT_EQ(getData(std::wstring(name) + L".pnp"), LR"({"name":"display.pnp","value":"DEL40EE"})")
            << test::narrow(name);
        EXPECT_EQ(call(std::wstring(name) + L".getinfo", L"pnp"), L"DEL40EE") << test::narrow(name);
    }
}

TEST_F(DisplayThroughProductTest, ChoosingTheAocByItsNameMakesItCurrentAndThePageHearsOfIt)
{
    const VMK::DisplayInfo aoc = displayOf(L"AOC");
    const std::wstring aocName = pageNameOf(aoc);
    ASSERT_NE(getData(L"display.dispnames").find(L"\"" + aocName + L"\""), std::wstring::npos);

    EXPECT_FALSE(setData(L"display.dispnames", aocName));
    EXPECT_EQ(displays().getCurrentDisplay(), static_cast<DWORD>(aoc.displayId));
    EXPECT_EQ(getData(L"display.pnp"), L"{\"name\":\"display.pnp\",\"value\":\"" + aoc.modelId + L"\"}");
    EXPECT_TRUE(test::waitUntil([this] { return pageHeard(L"evt.control_disp_changed"); }));
    // The main dialog passes the change on, as it does for every change of the displays.
    EXPECT_TRUE(test::waitUntil([this] { return pageHeard(L"evt.disp_config_changed"); }));

    // A name no display carries leaves the AOC current.
    EXPECT_FALSE(setData(L"display.dispnames", L"9 - Nobody"));
    EXPECT_EQ(displays().getCurrentDisplay(), static_cast<DWORD>(aoc.displayId));
}

TEST_F(DisplayThroughProductTest, RotationTurnsTheDellsDesktopAndTheTopologyClonesAndExtends)
{
    const sim::SourceSettings upright = test::sourceSettingsOf(machine(), kDell);
    EXPECT_FALSE(setData(L"display.rotation", L"1,2"));
    const sim::SourceSettings turned = test::sourceSettingsOf(machine(), kDell);
    EXPECT_EQ(turned.orientation, sim::Orientation::Portrait);
    EXPECT_EQ(turned.desktopWidth(), upright.desktopHeight());
    EXPECT_EQ(getData(L"display.rotation"), LR"({"name":"display.rotation","values":"2"})");
    // An orientation outside 1 to 4 leaves it turned.
    EXPECT_FALSE(setData(L"display.rotation", L"1,7"));
    EXPECT_EQ(test::sourceSettingsOf(machine(), kDell).orientation, sim::Orientation::Portrait);

    EXPECT_FALSE(setData(L"display.clone", L""));
    EXPECT_EQ(shown(L"dell-s2817q")->monitors, 2u);
    EXPECT_FALSE(setData(L"display.extend", L""));
    EXPECT_EQ(shown(L"dell-s2817q")->monitors, 1u);
    EXPECT_EQ(shown(L"aoc-2270w")->monitors, 1u);
}

TEST_F(DisplayThroughProductTest, IdentifyShowsEachMonitorsNumber)
{
    EXPECT_EQ(identifyOverlaysShown(), 0u);
    EXPECT_EQ(call(L"display.identify", L""), L"");
    EXPECT_TRUE(test::waitUntil([this] { return identifyOverlaysShown() == 2; }));
}

class BrandDisplayThroughProductTest : public DisplayPageRequests {
protected:
    BrandDisplayThroughProductTest() : DisplayPageRequests(test::brandDesk()) {}
};

TEST_F(BrandDisplayThroughProductTest, TheBrandsMonitorWritesReachTheGamingMonitorsBusInOrder)
{
    const VMK::DisplayInfo gaming = displayOf(L"JYT27Q");
    setData(L"display.dispnames", pageNameOf(gaming));
    ASSERT_EQ(displays().getCurrentDisplay(), static_cast<DWORD>(gaming.displayId));
    EXPECT_EQ(getData(L"display.supported"), LR"({"name":"display.supported","value":1})");

    EXPECT_TRUE(setData(L"colormode.reset_colormode", L"3,247"));
    EXPECT_TRUE(test::waitUntil([] { return test::vcpValuesSent("gaming", 0xDC).size() >= 2; }));
    EXPECT_EQ(test::vcpValuesSent("gaming", 0xDC), (std::vector<int>{0xFF03, 0xFFF7}));

    // The page hears where the timer went.
    EXPECT_EQ(call(L"adjust.left", L"timer"), LR"({"name":"display.left","target":"timer","moved":1,"x":8,"y":10})");
    EXPECT_TRUE(test::waitUntil([] { return !test::vcpValuesSent("gaming", 0x97).empty(); }));
    EXPECT_EQ(test::vcpValuesSent("gaming", 0x97), std::vector<int>{8});

    EXPECT_TRUE(setData(L"display.pbpx4", L"2,17"));
    const auto pictureWrites = [] {
        std::vector<std::pair<int, int>> found;
        for (const auto& write : test::vcpWritesSent("gaming"))
            if (write.first == 0xA5 || write.first == 0x60)
                found.push_back(write);
        return found;
    };
    EXPECT_TRUE(test::waitUntil([&] { return pictureWrites().size() >= 2; }));
    EXPECT_EQ(pictureWrites(), (std::vector<std::pair<int, int>>{{0xA5, 2}, {0x60, 17}}));
}

} // namespace
