// The main dialog's page methods: the older colour profiles and sliders, the application-sync
// shortcuts and the names the page gets back.
#include "MainDialogFixture.h"

#include "support/BrandDesk.h"
#include "support/DdcWrites.h"

#include <ProductKey.h>
#include <profiles/ColorProfile.h>
#include <viewmodels/ViewModelBase.h>

#include <gmock/gmock.h>

namespace {

// The application-sync view model as far as the shortcuts reach it: records every call.
class RecordingAppSync : public VMK::ViewModelBase {
public:
    bool call(std::wstring member, const std::wstring& arguments, std::wstring& out) override
    {
        calls.push_back(member + L"(" + arguments + L")");
        out = L"{\"config\":1}";
        return true;
    }
    std::vector<std::wstring> calls;
};

class MainDialogPageMethodsTest : public test::MainDialogTest {
protected:
    void SetUp() override
    {
        startProduct();
        installPage();
        openMainDialog();
        for (const wchar_t* function : {L"vmk_refresh", L"vmk_reinitiate"})
            mainPage().defineFunction(function, [](const auto&) { return S_OK; });
    }

    // The program's own "appsync" view model replaced by one that records what reaches it.
    RecordingAppSync* recordAppSync()
    {
        auto* appSync = new RecordingAppSync();
        mainDialog().presenter()->deleteViewModels();
        mainDialog().presenter()->registerViewModel(L"appsync", appSync);
        return appSync;
    }

    static void setContrast(int32_t mode, int32_t contrast)
    {
        VMK::ColorProfile profile;
        profile.clear();
        profile.load(mode);
        profile.contrast = contrast;
        ASSERT_TRUE(profile.save());
    }
    static int32_t contrastOf(int32_t mode)
    {
        VMK::ColorProfile profile;
        profile.clear();
        profile.load(mode);
        return profile.contrast;
    }
    static void makeProfileKey(int mode, const std::wstring& name)
    {
        HKEY key = nullptr;
        const std::wstring path = std::wstring(VMK::kProductKey) + L"\\Profiles\\" + std::to_wstring(mode) + L"\\" + name;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

TEST_F(MainDialogPageMethodsTest, SliderTextsKeepThePagesNameAndTheirRanges)
{
    setContrast(0, 5);
    EXPECT_EQ(js(L"jsGetSlider", {text(L"Contrast")}).asText(),
              L"{ \"name\":\"Contrast\", \"supported\":1, \"value\": 5, \"min\":-20, \"max\":20 }\n");
    EXPECT_EQ(js(L"jsGetSlider", {text(L"GAMMA")}).asText(),
              L"{ \"name\":\"GAMMA\", \"supported\":1, \"value\": 0, \"min\":-15, \"max\":15 }\n");
    EXPECT_EQ(js(L"jsGetSlider", {text(L"sharpness")}).asText(),
              L"{ \"name\":\"sharpness\", \"supported\":1, \"value\": 100, \"min\":0, \"max\":100 }\n");
    // A name the page passes with a quote still makes text a JSON parser takes.
    EXPECT_EQ(js(L"jsGetSlider", {text(L"a\"b")}).asText(),
              L"{ \"name\":\"a\\\"b\", \"supported\":1, \"value\": 100, \"min\":0, \"max\":100 }\n");
}

TEST_F(MainDialogPageMethodsTest, TheSliderValueGoesIntoTheFieldItsNameSelects)
{
    js(L"jsSetMode", {number(3)});
    js(L"jsSetSliderValue", {text(L"Red"), number(-12)});
    js(L"jsSetSliderValue", {text(L"contrast"), number(9)});
    VMK::ColorProfile profile;
    profile.clear();
    profile.load(3);
    EXPECT_EQ(profile.red, -12);
    EXPECT_EQ(profile.contrast, 9);
    EXPECT_EQ(contrastOf(0), 0); // another mode untouched
}

TEST_F(MainDialogPageMethodsTest, AModeOutsideTheEightKeepsThePreviousOne)
{
    js(L"jsSetMode", {number(2)});
    js(L"jsSetMode", {number(8)});
    js(L"jsSetSliderValue", {text(L"contrast"), number(4)});
    EXPECT_EQ(contrastOf(2), 4);
    EXPECT_FALSE(test::userKeyExists(L"Profiles\\8"));
}

TEST_F(MainDialogPageMethodsTest, ResettingEveryModeBringsBackTheBuiltInProfiles)
{
    // The built-in contrast of the six built-in modes: sRGB 0, Designer -2, Gamer 0, Movie 0,
    // Anti-Blue 0, Office 0.
    const int32_t builtIn[] = {0, -2, 0, 0, 0, 0};
    for (int32_t mode = 0; mode < 6; ++mode)
        setContrast(mode, 11);
    js(L"jsResetViewmode", {number(255)});
    for (int32_t mode = 0; mode < 6; ++mode)
        EXPECT_EQ(contrastOf(mode), builtIn[mode]) << mode;
    EXPECT_EQ(mainPage().callsOf(L"vmk_reinitiate").size(), 1u);

    setContrast(1, 11);
    setContrast(4, 11);
    js(L"jsResetViewmode", {number(1)});
    EXPECT_EQ(contrastOf(1), -2);
    EXPECT_EQ(contrastOf(4), 11);
    EXPECT_EQ(mainPage().callsOf(L"vmk_refresh").size(), 1u);
}

TEST_F(MainDialogPageMethodsTest, ProfileListsSavesAndDeletes)
{
    EXPECT_EQ(js(L"jsGetProfiles", {number(4)}).asText(), L"{\"profiles\": []}");

    js(L"jsSaveProfile", {number(4), text(L"Evening")});
    js(L"jsSaveProfile", {number(4), text(L"Say \"hi\"")});
    js(L"jsSaveProfile", {number(4), text(L"a\\b")}); // a backslash would make a nested key
    EXPECT_EQ(js(L"jsGetProfiles", {number(4)}).asText(), L"{\"profiles\": [\"Evening\",\"Say \\\"hi\\\"\"]}");
    EXPECT_FALSE(test::userKeyExists(L"Profiles\\4\\a"));

    makeProfileKey(4, L"A");
    makeProfileKey(4, L"B");
    makeProfileKey(4, L"C");
    makeProfileKey(4, L"C\\Inner");
    js(L"jsDeleteProfiles", {number(4), text(L"A,,B")});
    EXPECT_FALSE(test::userKeyExists(L"Profiles\\4\\A"));
    EXPECT_FALSE(test::userKeyExists(L"Profiles\\4\\B"));
    js(L"jsDeleteProfiles", {number(4), text(L"C\\Inner,")});
    EXPECT_TRUE(test::userKeyExists(L"Profiles\\4\\C\\Inner"));
    EXPECT_TRUE(test::userKeyExists(L"Profiles\\4\\Evening"));
}

TEST_F(MainDialogPageMethodsTest, SelectingAProfileCopiesItsValuesIntoTheModeAndRefreshes)
{
    js(L"jsSetMode", {number(5)});
    js(L"jsSetSliderValue", {text(L"contrast"), number(13)});
    js(L"jsSaveProfile", {number(5), text(L"Bright")});
    setContrast(5, 1);
    js(L"jsSetProfile", {number(5), text(L"Bright")});
    EXPECT_EQ(contrastOf(5), 13);
    EXPECT_EQ(mainPage().callsOf(L"vmk_refresh").size(), 1u);
}

TEST_F(MainDialogPageMethodsTest, ApplicationSyncShortcutsReachItsViewModel)
{
    auto* appSync = recordAppSync();
    js(L"jsSetAppTune", {number(2)});
    EXPECT_EQ(test::userDword(L"ApplicationSync"), 2u); // the page's value itself
    EXPECT_EQ(js(L"jsGetAppTuneConfig").asText(), L"{\"config\":1}");
    EXPECT_EQ(js(L"jsAppTuneTableChanged", {number(7), text(L"Movie")}).asNumber(), 0);
    js(L"jsAppTuneDeleteApp", {number(3)});
    js(L"jsAppTuneRefresh");
    js(L"jsAppTuneBrowse");
    js(L"jsSetAppTune", {number(0)});
    EXPECT_THAT(appSync->calls, ::testing::ElementsAre(L"enable(1)", L"get_config()", L"set_action(7,Movie)",
                                                       L"delete(3)", L"refresh()", L"browse()", L"enable(0)"));
}

TEST_F(MainDialogPageMethodsTest, TheActionArgumentIsCutToItsBuffer)
{
    auto* appSync = recordAppSync();
    js(L"jsAppTuneTableChanged", {number(12), text(std::wstring(200, L'x'))});
    ASSERT_EQ(appSync->calls.size(), 1u);
    // "12," and 116 x: 119 characters and the terminator in 120.
    EXPECT_EQ(appSync->calls[0], L"set_action(12," + std::wstring(116, L'x') + L")");
}

TEST_F(MainDialogPageMethodsTest, TheBoundTextsCarryTheSystemsFacts)
{
    EXPECT_FALSE(mainPage().elementText(L"sysinfo_os").empty());
    EXPECT_EQ(mainPage().elementText(L"sysinfo_current_res"), L"");
    // The graphics adapter and its driver's date, in the form WMI gives it.
    EXPECT_EQ(mainPage().elementText(L"sysinfo_native_driver"), L"NVIDIA GeForce RTX 3060");
    EXPECT_EQ(mainPage().elementText(L"sysinfo_native_driver_date"), L"20240321000000.000000-000");
    EXPECT_EQ(js(L"jsGetLangCode").asText().empty(), false);
}

// The shipped machine of the brand's monitors: a gaming model (VCP 0xC6 0x83), a commercial
// one (0x84) and another maker's (0), all three offering colour modes.
class BrandDeskPageMethodsTest : public test::MainDialogTest {
protected:
    BrandDeskPageMethodsTest() : MainDialogTest(test::brandDesk()) {}
};

TEST_F(BrandDeskPageMethodsTest, UsingAProfileSetsTheColourModeOfTheBrandsMonitorsOnly)
{
    startProduct();
    installPage();
    openMainDialog();
    mainPage().defineFunction(L"vmk_refresh", [](const auto&) { return S_OK; });
    js(L"jsSaveProfile", {number(1), text(L"Print")});
    js(L"jsSetProfile", {number(1), text(L"Print")}); // the Designer mode: colour mode 13

    EXPECT_TRUE(test::waitUntil([] {
        return test::vcpValuesSent("gaming", 0xDC) == std::vector<int>{13} &&
               test::vcpValuesSent("commercial", 0xDC) == std::vector<int>{13};
    })) << test::vcpValuesSent("gaming", 0xDC).size() << " " << test::vcpValuesSent("commercial", 0xDC).size();
    // One batch on the DDC/CI thread writes every target in turn: a write to the other maker's
    // monitor would follow within the same batch.
    Sleep(2000);
    EXPECT_TRUE(test::vcpValuesSent("other", 0xDC).empty());
}

} // namespace
