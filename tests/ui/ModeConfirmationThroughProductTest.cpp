// The confirmation of a display-mode change through the program's product on the default
// machine: the displays plug-in changes the DELL's mode, the message box asks on the main
// thread (the stand-in hidden window's), and the person's answer, or no answer for 15 s of
// machine time, decides which mode the DELL keeps; without the page the previous mode comes back
// at once.
#include "MainDialogFixture.h"

#include "displays/ProductOnStandInMainThread.h"
#include "support/MachineTest.h"
#include "support/WaitUntil.h"

#include <presenter/CurrentProduct.h>
#include <presenter/IBasicPresenter.h>
#include <viewmodels/DisplayVM_Tavo.h>

#include <sim/Desktop.h>
#include <sim/MessageBoxes.h>
#include <sim/SystemProfile.h>

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace {

// The page's side of the display view model: the notices it was sent, from any thread.
class NoticeRecorder : public VMK::IBasicPresenter {
public:
    void update(const std::wstring& json) override
    {
        std::lock_guard lock(mutex_);
        notices_.push_back(json);
    }
    void updateKeyed(int, int, const std::wstring& json) override { update(json); }
    void callJs(const std::wstring&, const std::wstring&) override {}
    void setRestricted(bool) override {}
    void allowName(bool, const std::wstring&) override {}

    bool heard(const std::wstring& notice)
    {
        std::lock_guard lock(mutex_);
        return std::find(notices_.begin(), notices_.end(), notice) != notices_.end();
    }

private:
    std::mutex mutex_;
    std::vector<std::wstring> notices_;
};

using Mode = test::ProductOnStandInMainThread::Mode;

class ModeConfirmationThroughProductTest : public test::MachineTest {
protected:
    // Stepped once the product runs: the mode change's broadcast of WM_DISPLAYCHANGE gives the
    // main thread 5000 ms of machine time to answer, which a sped-up clock let run out while a
    // loaded host had not yet run that thread, and the display page then heard of no change.
    ModeConfirmationThroughProductTest() : MachineTest(kFast)
    {
        test::g_mainDialogPage = nullptr;
        clock().setStepped(true);
    }

    // Asks for 1920 x 1080 as the display page does, and waits for the confirmation's page; the
    // machine time of the request.
    ULONGLONG changeAndWaitForTheQuestion()
    {
        const ULONGLONG requested = GetTickCount64();
        desk_.hidden.run([this] { desk_.settings->changeMode(0, 1920, 1080, 0); });
        EXPECT_TRUE(test::waitUntil([this] { return questionPage() != nullptr; }));
        return requested;
    }
    // The confirmation's page once it has loaded, read on the main thread.
    VMK::InProcessPage* questionPage()
    {
        VMK::InProcessPage* page = nullptr;
        desk_.hidden.run([&page] {
            if (test::g_mainDialogPage && test::g_mainDialogPage->hasDocument())
                page = test::g_mainDialogPage;
        });
        return page;
    }
    // The person's click on one of the page's buttons, and the box gone.
    void answer(const wchar_t* button)
    {
        HWND box = nullptr;
        desk_.hidden.run([&] {
            VMK::InProcessPage* page = test::g_mainDialogPage;
            ASSERT_NE(page, nullptr) << "the question closed before the person answered";
            box = GetAncestor(page->innermostWindow(), GA_ROOT);
            page->addElement(button);
            page->click(button);
        });
        EXPECT_TRUE(test::waitUntil([box] { return !IsWindow(box); }));
        desk_.hidden.run([] {}); // the confirmation's job has returned
    }

    test::ProductOnStandInMainThread desk_;
};

const Mode kDellMode{3840, 2160, 60};
const Mode kAskedMode{1920, 1080, 60};

TEST_F(ModeConfirmationThroughProductTest, KeepKeepsTheNewModeAndTheQuestionShowsIt)
{
    ASSERT_NE(desk_.settings, nullptr);
    ASSERT_EQ(desk_.dellMode(), kDellMode);
    changeAndWaitForTheQuestion();
    EXPECT_EQ(desk_.dellMode(), kAskedMode);
    desk_.hidden.run([] {
        EXPECT_EQ(test::g_mainDialogPage->url(),
                  L"C:\\Program Files (x86)\\Vellmark\\TAVO Monovue\\ui\\html\\dialog_confirm_change.html");
        VMK::ExternalValue setting;
        ASSERT_EQ(test::g_mainDialogPage->callExternal(L"getData", {VMK::ExternalValue::text(L"display.setting")},
                                                        setting),
                  VMK::ExternalCallStatus::ok);
        EXPECT_EQ(setting.asText().rfind(LR"({"name":"display.setting","width":1920,"height":1080,"freq":60,)", 0), 0u);
    });
    answer(L"ButtonOK");
    EXPECT_EQ(desk_.dellMode(), kAskedMode);
}

TEST_F(ModeConfirmationThroughProductTest, TheDisplayPagesModeChangeIsAskedKeptAndReported)
{
    NoticeRecorder page;
    VMK::DisplayVM_Tavo viewModel(&page);
    desk_.hidden.run([&viewModel] {
        viewModel.init(VMK::currentProduct());
        std::wstring out;
        EXPECT_TRUE(viewModel.call(L"change_setting", L"1280,720,60", out));
    });
    EXPECT_TRUE(test::waitUntil([this] { return questionPage() != nullptr; }));
    answer(L"ButtonOK");
    EXPECT_EQ(desk_.dellMode(), (Mode{1280, 720, 60}));
    EXPECT_TRUE(test::waitUntil([&page] { return page.heard(LR"({"name":"evt.disp_setting_changed","value":1})"); }));
}

TEST_F(ModeConfirmationThroughProductTest, RevertBringsThePreviousModeBack)
{
    changeAndWaitForTheQuestion();
    answer(L"ButtonCancel");
    EXPECT_TRUE(test::waitUntil([this] { return desk_.dellMode() == kDellMode; }));
}

TEST_F(ModeConfirmationThroughProductTest, UnansweredThePreviousModeComesBackFifteenSecondsLater)
{
    const ULONGLONG requested = changeAndWaitForTheQuestion();
    // Still asking, with the new mode on the screen.
    EXPECT_EQ(desk_.dellMode(), kAskedMode);
    EXPECT_TRUE(test::waitUntil([this] { return desk_.dellMode() == kDellMode; }, 30000));
    // A second for the mode to settle, then the 15 s the question waits.
    EXPECT_GE(GetTickCount64() - requested, 16000u);
}

// Without its page nothing can ask: the previous mode comes back after the mode's second of
// settling, not 15 s later, and no box waits for an answer the new mode may not let the user give.
TEST_F(ModeConfirmationThroughProductTest, WithoutItsPageThePreviousModeComesBackAtOnce)
{
    machine().component<sim::SystemProfile>().setElevated(true);
    ASSERT_TRUE(DeleteFileW(L"C:\\Program Files (x86)\\Vellmark\\TAVO Monovue\\ui\\html\\dialog_confirm_change.html"));
    machine().component<sim::SystemProfile>().setElevated(false);
    const ULONGLONG requested = GetTickCount64();
    desk_.hidden.run([this] { desk_.settings->changeMode(0, 1920, 1080, 0); });
    EXPECT_TRUE(test::waitUntil([this] { return desk_.dellMode() == kDellMode; }, 30000));
    EXPECT_LT(GetTickCount64() - requested, 15000u);
    EXPECT_EQ(questionPage(), nullptr);
    EXPECT_TRUE(machine().component<sim::MessageBoxes>().shown().empty());
}

TEST_F(ModeConfirmationThroughProductTest, TheNextResolutionHotkeyStepsTheDellDownAndAsks)
{
    constexpr UINT kCtrlAlt = MOD_CONTROL | MOD_ALT;
    bool registered = false;
    desk_.hidden.run([&] { registered = desk_.settings->registerHotkey(1, kCtrlAlt, 'R', L"Ctrl + Alt + R"); });
    ASSERT_TRUE(registered);
    ASSERT_TRUE(machine().component<sim::Desktop>().pressHotkey(kCtrlAlt, 'R'));
    ASSERT_TRUE(test::waitUntil([this] { return questionPage() != nullptr; }));
    // The next smaller of the modes offered, with the DELL's rate.
    EXPECT_EQ(desk_.dellMode(), Mode(2560, 1440, 60));
    answer(L"ButtonCancel");
    EXPECT_TRUE(test::waitUntil([this] { return desk_.dellMode() == kDellMode; }));
}

} // namespace
