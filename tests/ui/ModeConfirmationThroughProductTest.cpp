// The confirmation of a display-mode change through the program's product on the default
// machine: the displays plug-in changes the DELL's mode, the message box asks on the main
// thread (the stand-in hidden window's), and the person's answer, or no answer for 15 s of
// machine time, decides which mode the DELL keeps.
#include "MainDialogFixture.h"

#include "displays/StandInHiddenWindow.h"
#include "support/MachineTest.h"
#include "support/WaitUntil.h"

#include <IDisplay.h>
#include <IDisplaySettings.h>
#include <Product.h>
#include <ProductBuilders.h>

#include <gtest/gtest.h>

#include <tuple>

namespace {

using Mode = std::tuple<DWORD, DWORD, DWORD>;

class ModeConfirmationThroughProductTest : public test::MachineTest {
protected:
    ModeConfirmationThroughProductTest() : MachineTest(kFast)
    {
        test::g_mainDialogPage = nullptr;
        product_ = std::make_unique<VMK::Product>(&app_, nullptr, VMK::productBuilders());
        hidden_.run([this] { product_->start(); });
        hidden_.setProduct(product_.get());
        auto* plugin = product_->getPlugin(VMK::kDisplaysPluginId);
        settings_ = dynamic_cast<VMK::IDisplaySettings*>(plugin);
        auto* displays = dynamic_cast<VMK::IDisplay*>(plugin);
        VMK::DisplayInfo dell;
        if (displays && displays->getDisplayInfo(0, dell))
            adapter_ = dell.adapterName;
    }
    ~ModeConfirmationThroughProductTest() override
    {
        hidden_.setProduct(nullptr);
        hidden_.run([this] { product_->stop(); });
    }

    // The DELL's mode as Windows reports it.
    Mode dellMode()
    {
        DEVMODEW mode{};
        mode.dmSize = sizeof(mode);
        EnumDisplaySettingsW(adapter_.c_str(), ENUM_CURRENT_SETTINGS, &mode);
        return {mode.dmPelsWidth, mode.dmPelsHeight, mode.dmDisplayFrequency};
    }
    // Asks for 1920 x 1080 as the display page does, and waits for the confirmation's page; the
    // machine time of the request.
    ULONGLONG changeAndWaitForTheQuestion()
    {
        const ULONGLONG requested = GetTickCount64();
        hidden_.run([this] { settings_->changeMode(0, 1920, 1080, 0); });
        EXPECT_TRUE(test::waitUntil([this] { return questionPage() != nullptr; }));
        return requested;
    }
    // The confirmation's page once it has loaded, read on the main thread.
    VMK::InProcessPage* questionPage()
    {
        VMK::InProcessPage* page = nullptr;
        hidden_.run([&page] {
            if (test::g_mainDialogPage && test::g_mainDialogPage->hasDocument())
                page = test::g_mainDialogPage;
        });
        return page;
    }
    // The person's click on one of the page's buttons, and the box gone.
    void answer(const wchar_t* button)
    {
        HWND box = nullptr;
        hidden_.run([&] {
            VMK::InProcessPage* page = test::g_mainDialogPage;
            box = GetAncestor(page->innermostWindow(), GA_ROOT);
            page->addElement(button);
            page->click(button);
        });
        EXPECT_TRUE(test::waitUntil([box] { return !IsWindow(box); }));
        hidden_.run([] {}); // the confirmation's job has returned
    }

    test::StandInHiddenWindow hidden_;
    test::StandInApp app_{hidden_.window()};
    std::unique_ptr<VMK::Product> product_;
    VMK::IDisplaySettings* settings_ = nullptr;
    std::wstring adapter_;
};

const Mode kDellMode{3840, 2160, 60};
const Mode kAskedMode{1920, 1080, 60};

TEST_F(ModeConfirmationThroughProductTest, KeepKeepsTheNewModeAndTheQuestionShowsIt)
{
    ASSERT_NE(settings_, nullptr);
    ASSERT_EQ(dellMode(), kDellMode);
    changeAndWaitForTheQuestion();
    EXPECT_EQ(dellMode(), kAskedMode);
    hidden_.run([] {
        EXPECT_EQ(test::g_mainDialogPage->url(),
                  L"C:\\Program Files (x86)\\Vellmark\\TAVO Monovue\\ui\\html\\dialog_confirm_change.html");
        VMK::ExternalValue setting;
        ASSERT_EQ(test::g_mainDialogPage->callExternal(L"getData", {VMK::ExternalValue::text(L"display.setting")},
                                                        setting),
                  VMK::ExternalCallStatus::ok);
        EXPECT_EQ(setting.asText().rfind(LR"({"name":"display.setting","width":1920,"height":1080,"freq":60,)", 0), 0u);
    });
    answer(L"ButtonOK");
    EXPECT_EQ(dellMode(), kAskedMode);
}

TEST_F(ModeConfirmationThroughProductTest, RevertBringsThePreviousModeBack)
{
    changeAndWaitForTheQuestion();
    answer(L"ButtonCancel");
    EXPECT_TRUE(test::waitUntil([this] { return dellMode() == kDellMode; }));
}

TEST_F(ModeConfirmationThroughProductTest, UnansweredThePreviousModeComesBackFifteenSecondsLater)
{
    const ULONGLONG requested = changeAndWaitForTheQuestion();
    // Still asking, with the new mode on the screen.
    EXPECT_EQ(dellMode(), kAskedMode);
    EXPECT_TRUE(test::waitUntil([this] { return dellMode() == kDellMode; }, 30000));
    // A second for the mode to settle, then the 15 s the question waits.
    EXPECT_GE(GetTickCount64() - requested, 16000u);
}

} // namespace
