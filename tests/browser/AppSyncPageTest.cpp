// The Application sync page in headless Chromium, through the loopback bridge, against the
// program's product on the brand machine with running programs: used as a person uses it.
#include "BrowserFixture.h"
#include "HeadlessChromium.h"
#include "support/AppSyncMachineDescription.h"
#include "support/MachineFiles.h"
#include "support/RequiredTool.h"

#include <BrowserPage.h>
#include <IAppSync.h>
#include <maindialog/CTintwellDlg.h>
#include <presenter/CurrentProduct.h>

#include <objbase.h>
#include <gdiplus.h>
#include <shlobj.h>

#include <fstream>

namespace test {
namespace {

// The application core starts GDI+, with which the product writes the icons, before the
// product and ends it after.
class GdiplusSession {
protected:
    GdiplusSession()
    {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    }
    ~GdiplusSession() { Gdiplus::GdiplusShutdown(token_); }

private:
    ULONG_PTR token_ = 0;
};

class AppSyncPageTest : private GdiplusSession, public BrowserTest {
protected:
    AppSyncPageTest() : BrowserTest(appSyncBrandMachineDescription()) {}
    ~AppSyncPageTest() override { chromium_.reset(); }

    bool openMainPage()
    {
        chromium_ = openMainPageInBrowser();
        return chromium_ != nullptr;
    }

    HeadlessChromium& chromium() { return *chromium_; }

    static std::string storeText()
    {
        wchar_t local[MAX_PATH] = {};
        SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, local);
        return fileText(std::wstring(local) + L"\\Vellmark\\Tintwell\\Tavo1.0.0.1\\AppsyncConfig.xml");
    }

    std::string rowCount() { return chromium().evaluate("String(document.querySelectorAll('#appsync-list li').length)"); }

    std::unique_ptr<HeadlessChromium> chromium_;
};

TEST_F(AppSyncPageTest, ApplicationsAreListedGivenAModeAndRemovedOnThePage)
{
    SKIP_WITHOUT_CHROMIUM(openMainPage());
    auto* appSync = VMK::currentPlugin<VMK::IAppSync>(VMK::kAppSyncPluginId);
    ASSERT_NE(appSync, nullptr);
    ASSERT_TRUE(chromium().waitFor("window.monovue.connected() && window.monovueShell.current() !== null"));
    chromium().evaluate("document.querySelector('#page-list button[data-page=appsync]').click()");
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('page-appsync').hidden"));
    ASSERT_TRUE(chromium().waitFor("!document.getElementById('appsync-refresh').disabled"));

    // The sync switch clicked: the plug-in follows.
    const bool wasEnabled = appSync->isEnabled();
    chromium().evaluate("document.getElementById('appsync-enabled').click()");
    EXPECT_TRUE(waitUntil([&] {
        pump();
        return appSync->isEnabled() != wasEnabled;
    }));

    // Refresh lists the running programs, Painter ("Maler" by its version resource) among them.
    chromium().evaluate("document.getElementById('appsync-refresh').click()");
    ASSERT_TRUE(chromium().waitFor("Array.from(document.querySelectorAll('#appsync-list .appsync-name'))"
                                   ".some(n => n.textContent === 'Maler')"))
        << chromium().evaluate("document.getElementById('appsync-list').innerText").dump();
    const std::string painterRow = "Array.from(document.querySelectorAll('#appsync-list li'))"
                                   ".find(li => li.querySelector('.appsync-name').textContent === 'Maler')";
    // Its icon comes from the product's icon folder through the bridge.
    EXPECT_TRUE(chromium().waitFor("(() => { const i = " + painterRow +
                                   ".querySelector('img'); return i.complete && i.naturalWidth > 0; })()"))
        << chromium().evaluate(painterRow + ".querySelector('img').src").dump();
    // Each row offers "No change" first; the third entry chosen for Painter reaches the store.
    EXPECT_EQ(chromium().evaluate(painterRow + ".querySelector('select').options[0].value"), "No change");
    const std::string mode =
        chromium().evaluate("(() => { const s = " + painterRow + ".querySelector('select'); s.selectedIndex = 2; "
                            "s.dispatchEvent(new Event('change')); return s.value; })()");
    ASSERT_FALSE(mode.empty());
    EXPECT_TRUE(waitUntil([&] {
        pump();
        return storeText().find("\"" + mode + "\"") != std::string::npos || storeText().find(">" + mode + "<") != std::string::npos;
    })) << storeText();

    // Painter deleted with its button: gone from the page and the store.
    const int before = std::stoi(rowCount());
    chromium().evaluate(painterRow + ".querySelector('button').click()");
    EXPECT_TRUE(waitUntil([&] {
        pump();
        return storeText().find("painter.exe") == std::string::npos;
    })) << storeText();
    EXPECT_TRUE(chromium().waitFor("document.querySelectorAll('#appsync-list li').length === " + std::to_string(before - 1)));

    // Nothing can be dropped on the program's own window beside the browser's: it never shows
    // (a drop on the dialog's window is AppSyncPageThroughProductTest's).
    EXPECT_FALSE(IsWindowVisible(dialog().hwnd()));

    const std::string png = chromium().screenshot();
    ASSERT_GT(png.size(), 8u);
    std::ofstream(buildFolder() + "/main-page-application-sync.png", std::ios::binary) << png;
}

} // namespace
} // namespace test
