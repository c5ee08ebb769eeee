// The hotkeys page's calls through the main dialog and the program's product on the brand
// machine, with the hidden main window on the dialog's thread as in the program: a combination
// captured and saved on the page, pressed on the machine, moves the brand monitor's colour mode,
// and the user's switch for all hotkeys, also as a capture's end restores it, keeps a press from
// doing anything.
#include "MainDialogFixture.h"

#include "support/AppSyncMachineDescription.h"
#include "support/CallJob.h"
#include "support/DdcWrites.h"
#include "support/RegistryWriter.h"
#include "support/StandInApp.h"

#include <IDdc.h>
#include <IDisplay.h>
#include <IPlugin.h>
#include <IVMKThread.h>
#include <ProductKey.h>
#include <SystemEventId.h>
#include <WmNotificationArgs.h>

#include <sim/Desktop.h>
#include <sim/Text.h>

#include <gtest/gtest.h>

namespace {

constexpr UINT kCtrlAlt = MOD_CONTROL | MOD_ALT;
constexpr int kF3 = VK_F1 + 2;
constexpr int kColourModeCode = 0xDC;

// The program's hidden main window as far as hotkeys go: WM_HOTKEY becomes the product's hotkey
// event, on the thread that created it.
class HiddenHotkeyWindow {
public:
    HiddenHotkeyWindow()
    {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &HiddenHotkeyWindow::windowProc;
        windowClass.lpszClassName = L"MonovueHotkeysHiddenWindow";
        RegisterClassW(&windowClass);
        window_ = CreateWindowExW(0, windowClass.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                  nullptr, nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~HiddenHotkeyWindow() { DestroyWindow(window_); }
    HiddenHotkeyWindow(const HiddenHotkeyWindow&) = delete;
    HiddenHotkeyWindow& operator=(const HiddenHotkeyWindow&) = delete;

    HWND window() const { return window_; }
    VMK::IProduct* product = nullptr;
    int hotkeysReceived = 0;

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<HiddenHotkeyWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && message == WM_HOTKEY) {
            ++self->hotkeysReceived;
            if (self->product) {
                VMK::WmNotificationArgs args(message, wParam, lParam);
                self->product->fireSystemEvent(VMK::kHotkey, &args);
            }
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND window_ = nullptr;
};

class HotkeysThroughProductTest : public test::MainDialogTest {
protected:
    HotkeysThroughProductTest() : MainDialogTest(test::appSyncBrandMachineDescription()) {}

    void SetUp() override
    {
        productApp = &app_;
        startSettledProduct();
        hidden_.product = &product();
        installPage();
        openMainDialog();
        mainPage().defineFunction(L"update_Data", [](const auto&) { return S_OK; });
        // The user's colour modes for the hotkey to cycle through, with the feature switched on.
        for (const wchar_t* mode : {L"17", L"19"})
            setData(L"hotkeys.add_colormode", mode);
        setData(L"hotkeys.enable_colormode", L"1");
        // The monitor's colour mode read into the DDC/CI plug-in's cache, as the page's updates
        // of the current monitor do.
        auto* ddc = dynamic_cast<VMK::IDdc*>(product().getPlugin(VMK::kDdcPluginId));
        auto* displays = dynamic_cast<VMK::IDisplay*>(product().getPlugin(VMK::kDisplaysPluginId));
        ASSERT_TRUE(ddc && displays);
        int type = 0, maximum = 0, current = 0;
        ASSERT_TRUE(
            ddc->getVcpSync(static_cast<int>(displays->getCurrentDisplay()), kColourModeCode, type, maximum, current));
        ASSERT_EQ(current, 13);
    }
    void TearDown() override { hidden_.product = nullptr; }

    void setData(const std::wstring& member, const std::wstring& value)
    {
        EXPECT_TRUE(js(L"setData", {text(member), text(value)}).asBoolean()) << sim::toUtf8(member);
        settle();
    }
    void call(const std::wstring& member, const std::wstring& arguments = L"")
    {
        js(L"call", {text(member), text(arguments)});
        settle();
    }
    void settle()
    {
        pumpMain();
        pumpMain(); // what the dialog sends arrives through the presenter's job
    }
    // The page's Change, the keys pressed in it, then Save.
    void captureAndSave(const std::wstring& name, std::initializer_list<int> keys)
    {
        call(L"hotkeys.input_focus", name);
        call(L"hotkeys.input_on");
        HWND surface = mainPage().innermostWindow();
        for (const int key : keys) {
            PostMessageW(surface, WM_KEYDOWN, static_cast<WPARAM>(key), 0);
            settle();
        }
        for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) {
            PostMessageW(surface, WM_KEYUP, static_cast<WPARAM>(*key), LPARAM{1} << 31);
            settle();
        }
        call(L"hotkeys.input_save", name);
        call(L"hotkeys.input_off");
    }
    // A press on the machine, handled by the hidden window, and the work it queued for the
    // dialog's thread run; whether a registration of the program's took it.
    bool pressOnMachine(UINT modifiers, UINT key)
    {
        // The product takes presses handled closer together than 150 ms of machine time for a
        // held key's repeats.
        EXPECT_TRUE(test::waitUntil([this] { return GetTickCount64() - lastHandledMs_ >= 150; }));
        const int before = hidden_.hotkeysReceived;
        if (!machine().component<sim::Desktop>().pressHotkey(modifiers, key))
            return false;
        EXPECT_TRUE(test::waitUntil([&] {
            pumpMain();
            return hidden_.hotkeysReceived > before;
        }));
        // Queued behind whatever the press queued for the dialog's thread, which writes to the
        // monitor before it returns.
        bool behind = false;
        std::shared_ptr<VMK::IVMKJob> job = std::make_shared<test::CallJob>([&behind] { behind = true; });
        EXPECT_TRUE(product().runOnUiThread(&job, nullptr, VMK::IVMKThread::kPostPriorityQueued));
        EXPECT_TRUE(test::waitUntil([&] {
            pumpMain();
            return behind;
        }));
        lastHandledMs_ = GetTickCount64();
        return true;
    }
    // The colour modes sent to the brand monitors, the left one (where the dialog shows) first.
    static std::vector<int> coloursSent()
    {
        std::vector<int> sent = test::vcpValuesSent("left", kColourModeCode);
        for (const int value : test::vcpValuesSent("right", kColourModeCode))
            sent.push_back(value);
        return sent;
    }
    // With the switch on, Ctrl+Alt+F3 saved for the colour mode and pressed once: served (and
    // the capture's end, with the switch stored on, left the hotkeys on).
    void saveAndServeOnePress()
    {
        setData(L"hotkeys.enabled", L"1");
        captureAndSave(L"color_mode_switch", {VK_CONTROL, VK_MENU, kF3});
        ASSERT_TRUE(pressOnMachine(kCtrlAlt, kF3));
        ASSERT_EQ(coloursSent(), std::vector<int>{17});
    }
    static std::pair<DWORD, std::vector<BYTE>> storedSwitch()
    {
        return test::readRegistryValue(HKEY_CURRENT_USER, VMK::kProductKey, L"EnableHotkey");
    }

private:
    HiddenHotkeyWindow hidden_;
    test::StandInApp app_{hidden_.window()};
    ULONGLONG lastHandledMs_ = 0; // no earlier than the last press was handled
};

TEST_F(HotkeysThroughProductTest, ASavedCombinationPressedOnTheMachineMovesTheColourMode)
{
    setData(L"hotkeys.enabled", L"1");
    captureAndSave(L"color_mode_switch", {VK_CONTROL, VK_MENU, kF3});

    ASSERT_TRUE(pressOnMachine(kCtrlAlt, kF3));
    // sRGB (13) is not in the list: the first of it comes.
    EXPECT_EQ(coloursSent(), std::vector<int>{17});
    ASSERT_TRUE(pressOnMachine(kCtrlAlt, kF3));
    EXPECT_EQ(coloursSent(), (std::vector<int>{17, 19}));
    EXPECT_FALSE(pressOnMachine(kCtrlAlt, 'C')) << "the brand's default combination was given up";
}

TEST_F(HotkeysThroughProductTest, WithTheSwitchOffAPressDoesNothing)
{
    ASSERT_NO_FATAL_FAILURE(saveAndServeOnePress());

    setData(L"hotkeys.enabled", L"0");
    EXPECT_EQ(storedSwitch(), std::make_pair(DWORD{REG_DWORD}, std::vector<BYTE>{0}));
    ASSERT_TRUE(pressOnMachine(kCtrlAlt, kF3)) << "still registered";
    EXPECT_EQ(coloursSent(), std::vector<int>{17});
}

TEST_F(HotkeysThroughProductTest, ACapturesEndRestoresTheStoredSwitch)
{
    ASSERT_NO_FATAL_FAILURE(saveAndServeOnePress());

    setData(L"hotkeys.enabled", L"0");
    call(L"hotkeys.input_focus", L"color_mode_switch");
    call(L"hotkeys.input_on");
    call(L"hotkeys.input_off");
    ASSERT_TRUE(pressOnMachine(kCtrlAlt, kF3));
    EXPECT_EQ(coloursSent(), std::vector<int>{17}) << "the capture's end switched the hotkeys on";
}

} // namespace
