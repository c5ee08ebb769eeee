// The confirmation page's view model over the displays plug-in of the default machine (the DELL
// S2817Q current, at 3840 x 2160, 60 Hz): what the page reads and what it may store.
#include "UiFixture.h"

#include <IDisplay.h>
#include <IDisplaySettings.h>
#include <viewmodels/SelectDispSetting_Tavo.h>

#include <gtest/gtest.h>

namespace {

class SelectDispSettingTest : public test::UiTest {
protected:
    // An empty machine description; the DELL at 3840 x 2160 checked at the end is the mode it
    // leaves current.
    SelectDispSettingTest() : UiTest(std::string()) {}
    void SetUp() override
    {
        startProduct();
        auto* plugin = product().getPlugin(VMK::kDisplaysPluginId);
        // One plug-in object serves both interfaces; the view model needs both, and either cast
        // failing stops the test in set-up.
        displays_ = dynamic_cast<VMK::IDisplay*>(plugin);
        settings_ = dynamic_cast<VMK::IDisplaySettings*>(plugin);
        ASSERT_NE(displays_, nullptr);
        ASSERT_NE(settings_, nullptr);
        model_ = VMK::CreateDisplaySettingConfirmationVM(*displays_, *settings_);
    }
    // Returns the text written and fails the test on an unknown member; the failure message
    // carries the member's length.
    std::wstring get(const std::wstring& member)
    {
        std::wstring out;
        EXPECT_TRUE(model_->getData(member, out)) << member.size();
        return out;
    }

    VMK::IDisplay* displays_ = nullptr;
    VMK::IDisplaySettings* settings_ = nullptr;
    std::unique_ptr<VMK::IHtmlMsgBoxVM> model_;
};

TEST_F(SelectDispSettingTest, ThePageStoresItsChoiceAndTheViewModelAppliesNothing)
{
    // Nothing has been stored yet, so both sizes read 0.
    EXPECT_EQ(get(L"res"), LR"({"name":"res","width":0,"height":0})");
    std::wstring out;
    EXPECT_TRUE(model_->setData(L"width", L"1280"));
    EXPECT_TRUE(model_->setData(L"height", L"1024"));
    EXPECT_TRUE(model_->setData(L"freq", L"75"));
    // depth is not a member the page may store.
    EXPECT_FALSE(model_->setData(L"depth", L"32"));
    EXPECT_EQ(get(L"res"), LR"({"name":"res","width":1280,"height":1024})");
    // The rates listed are the current resolution's (the DELL's 3840 x 2160), not those of the
    // size the page stored (1280 x 1024 offers 60 and 75).
    EXPECT_EQ(get(L"freq"), LR"({"name":"freq","value":75,"values":["30","60"]})");

    struct Case {
        const wchar_t* arguments;
        const wchar_t* res;
        int rate;
    };
    // A change_setting without a rate sets the stored rate to 0, and an empty argument clears all
    // three back to 0.
    const Case cases[] = {
        {L"1920,1080", LR"({"name":"res","width":1920,"height":1080})", 0},
        {L"1600,900,60", LR"({"name":"res","width":1600,"height":900})", 60},
        {L"", LR"({"name":"res","width":0,"height":0})", 0},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(model_->call(L"change_setting", c.arguments, out));
        EXPECT_EQ(get(L"res"), c.res);
        // The search includes the comma after the number, so a rate of 6 would not match
        // "value":60.
        EXPECT_NE(get(L"freq").find(L"\"value\":" + std::to_wstring(c.rate) + L","), std::wstring::npos);
    }
    // The view model applies nothing itself: there is no apply call and no mode member.
    EXPECT_FALSE(model_->call(L"apply", L"", out));
    EXPECT_FALSE(model_->getData(L"mode", out));

    // Nothing of it reached the display.
    DEVMODEW mode{};
    // DEVMODEW must carry its own size before the mode is read into it.
    mode.dmSize = sizeof(mode);
    ASSERT_TRUE(settings_->getMode(0, mode));
    EXPECT_EQ(mode.dmPelsWidth, 3840u);
    EXPECT_EQ(mode.dmPelsHeight, 2160u);
}

TEST_F(SelectDispSettingTest, DisplaySettingNamesTheCurrentModeAndEveryModeWithItsRates)
{
    EXPECT_EQ(get(L"display.setting"),
              LR"({"name":"display.setting","width":3840,"height":2160,"freq":60,"values":[)"
              LR"({"width":800,"height":600,"freqs":["60","75"]},{"width":1024,"height":768,"freqs":["60","75"]},)"
              LR"({"width":1280,"height":1024,"freqs":["60","75"]},{"width":1920,"height":1080,"freqs":["50","60"]},)"
              LR"({"width":2560,"height":1440,"freqs":["60"]},{"width":3840,"height":2160,"freqs":["30","60"]}]})");
}

TEST_F(SelectDispSettingTest, TheTagIsAsWideAsAPointer)
{
    int anything = 0;
    // An address is a value as wide as a pointer; the tag starts at 0 and must read back
    // unchanged.
    const INT_PTR tag = reinterpret_cast<INT_PTR>(&anything);
    EXPECT_EQ(model_->getTag(), 0);
    model_->setTag(tag);
    EXPECT_EQ(model_->getTag(), tag);
}

} // namespace
