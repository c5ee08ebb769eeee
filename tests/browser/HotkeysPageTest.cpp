// The Hotkeys page in headless Chromium, through the loopback bridge, against the program's
// product on the default machine, used as a person uses it: Change clicked for the crosshair,
// Ctrl+Alt+F3 pressed in the page, Save clicked, and the combination registered with Windows;
// the switch for all hotkeys clicked off and on. A picture of the page.
#include "BrowserFixture.h"
#include "HeadlessChromium.h"
#include "support/RegistryWriter.h"

#include <ProductKey.h>

#include <sim/Desktop.h>

#include <fstream>

namespace test {
namespace {

constexpr UINT kCtrlAlt = MOD_CONTROL | MOD_ALT;
constexpr int kF3 = VK_F1 + 2;

class HotkeysPageTest : public BrowserTest {
protected:
    ~HotkeysPageTest() override { chromium_.reset(); }

    HeadlessChromium& chromium() { return *chromium_; }
    bool checked(const std::string& id)
    {
        return chromium().evaluate("document.getElementById('" + id + "').checked") == true;
    }
    std::pair<DWORD, std::vector<BYTE>> storedSwitch()
    {
        return readRegistryValue(HKEY_CURRENT_USER, VMK::kProductKey, L"EnableHotkey");
    }

    std::unique_ptr<HeadlessChromium> chromium_;
};

TEST_F(HotkeysPageTest, ACombinationPressedInThePageIsRegisteredAndTheSwitchGoesOffAndOn)
{
    chromium_ = openMainPageInBrowser();
    SKIP_WITHOUT_CHROMIUM(chromium_);
    ASSERT_TRUE(chromium().waitFor("window.monovue.connected() && window.monovueShell.current() !== null"));
    chromium().evaluate("document.querySelector('#page-list button[data-page=hotkeys]').click()");
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('page-hotkeys').hidden"));
    ASSERT_TRUE(chromium().waitFor("document.getElementById('hotkey-combo-crosshair').textContent === 'Ctrl + Alt + P'"))
        << chromium().evaluate("document.getElementById('page-hotkeys').innerText").dump();

    chromium().clickElement("hotkey-change-crosshair");
    ASSERT_TRUE(chromium().waitFor("document.getElementById('hotkeys-capturing').textContent !== ''"))
        << chromium().evaluate("document.getElementById('page-hotkeys').innerText").dump();
    chromium().pressWithCtrlAlt("F3", kF3);
    // Shown as the saved combination will read.
    EXPECT_TRUE(chromium().waitFor("document.getElementById('hotkey-combo-crosshair').textContent === 'Ctrl + Alt + F3'"))
        << chromium().evaluate("document.getElementById('hotkey-combo-crosshair').textContent").dump();
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('hotkey-save-crosshair').disabled"));
    chromium().clickElement("hotkey-save-crosshair");
    EXPECT_TRUE(chromium().waitFor("document.getElementById('hotkey-combo-crosshair').textContent === 'Ctrl + Alt + F3'"))
        << chromium().evaluate("document.getElementById('hotkey-combo-crosshair').textContent").dump();
    EXPECT_TRUE(machine().component<sim::Desktop>().pressHotkey(kCtrlAlt, kF3));
    EXPECT_FALSE(machine().component<sim::Desktop>().pressHotkey(kCtrlAlt, 'P')) << "the old one is let go";

    // The switch for all hotkeys, off and on, in its one-byte form.
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('hotkeys-enabled').disabled"));
    const bool wasOn = checked("hotkeys-enabled");
    chromium().clickElement("hotkeys-enabled");
    EXPECT_TRUE(chromium().waitFor(std::string("document.getElementById('hotkeys-enabled').checked === ") +
                                   (wasOn ? "false" : "true")));
    EXPECT_EQ(storedSwitch(), std::make_pair(DWORD{REG_DWORD}, std::vector<BYTE>{BYTE(wasOn ? 0 : 1)}));
    chromium().clickElement("hotkeys-enabled");
    EXPECT_TRUE(chromium().waitFor(std::string("document.getElementById('hotkeys-enabled').checked === ") +
                                   (wasOn ? "true" : "false")));
    EXPECT_EQ(storedSwitch(), std::make_pair(DWORD{REG_DWORD}, std::vector<BYTE>{BYTE(wasOn ? 1 : 0)}));

    const std::string png = chromium().screenshot();
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    std::ofstream(buildFolder() + "/hotkeys-page.png", std::ios::binary) << png;
}

} // namespace
} // namespace test
