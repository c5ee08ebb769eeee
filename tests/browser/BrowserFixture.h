#pragma once
// What the browser tests share: the default machine (the DELL S2817Q with DDC/CI beside an AOC
// without), the program's own product on it, and the main dialog with its page shell over the
// loopback bridge, run on the test's thread.
#include "HeadlessChromium.h"
#include "displays/StandInHiddenWindow.h"
#include "support/MachineTest.h"
#include "support/StandInApp.h"
#include "support/RequiredTool.h"
#include "support/WaitUntil.h"

#include <BrowserPage.h>
#include <Product.h>
#include <maindialog/CTintwellDlg.h>
#include <maindialog/InstalledPages.h>
#include <ProductBuilders.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace test {

// The bridge's view of the pages below `folder`, for tests whose machine clock runs far ahead
// of the browser: the dialog outlives a page gone away for an hour of machine time, not the few
// seconds a reload takes at the browser's pace.
std::unique_ptr<browser::BrowserPage> browserPage(const std::wstring& folder);

class BrowserTest : public MachineTest {
protected:
    // The default machine, or the one `description` describes.
    explicit BrowserTest(std::string description = {}) : MachineTest(kFast, std::move(description)) {}
    ~BrowserTest() override;

    // The product, once started, is given a stand-in of the program's hidden main window, as the
    // program runs it: the product's timers (the HDR watch's ticks), display changes and hotkeys
    // reach it there. Called before the product starts.
    void withHiddenWindow();
    // The stand-in hidden window also holds the program's tray icon and is named the program's
    // hidden window, so that the balloons the product shows reach the machine's notification
    // area. After withHiddenWindow.
    void withTrayIcon();
    // Starts the product and waits until the DDC/CI plug-in has enumerated.
    void startProduct(VMK::ProductBuilders builders = VMK::productBuilders());
    // The main dialog over the installed page shell (or the dialog given), made; its page has
    // an address.
    VMK::CTintwellDlg& openDialog(std::unique_ptr<VMK::CTintwellDlg> dialog = nullptr);
    // A main dialog (or one derived from it) over the bridge's view of the installed page
    // shell, not yet made.
    template <class Dialog = VMK::CTintwellDlg>
    static std::unique_ptr<Dialog> mainDialog()
    {
        const std::wstring folder = VMK::InstalledPageFolder();
        return std::make_unique<Dialog>(browserPage(folder), nullptr, folder + L"\\html\\index.html");
    }
    // Closes the dialog made by openDialog.
    void closeDialog() { dialog_.reset(); }
    // Handles what waits for the dialog's thread: page script's calls, page jobs.
    void pump();
    // A VCP value as the DELL itself holds it; -1 when it has no such code.
    int dellVcp(unsigned char code);
    // Headless Chromium with a fresh profile folder (removed with the test), serving the dialog
    // while it waits unless `whileWaiting` says otherwise; null when no Chromium is installed.
    // The caller lets go of it before the test ends.
    std::unique_ptr<HeadlessChromium> startBrowser(std::function<void()> whileWaiting = {});
    // Headless Chromium on the main dialog's page shell, with the product started and the
    // dialog made; null when no Chromium is installed.
    std::unique_ptr<HeadlessChromium> openMainPageInBrowser();
    // Where the build keeps what tests leave for people to look at.
    static std::string buildFolder();

    VMK::Product& product() { return *product_; }
    VMK::CTintwellDlg& dialog() { return *dialog_; }
    browser::BrowserPage& page() { return static_cast<browser::BrowserPage&>(*dialog_->view()); }

private:
    // Runs `work` on the hidden window's thread, where the program starts and stops its product
    // (its hotkeys belong to that window's thread), or on the test's own without one.
    void onProductsThread(const std::function<void()>& work);

    // Before the product, so that they outlive it.
    std::unique_ptr<StandInHiddenWindow> hiddenWindow_;
    std::unique_ptr<StandInApp> app_;
    std::unique_ptr<VMK::Product> product_;
    std::unique_ptr<VMK::CTintwellDlg> dialog_;
    std::filesystem::path browserProfile_;
};

// Script expressions over what a person sees, each naming the elements it finds (their ids, else
// their texts) and empty when there are none: elements the page marks hidden that are displayed
// all the same; controls of the shown page that reach out of the row that frames them.
inline constexpr const char* kHiddenButDisplayed =
    "Array.from(document.querySelectorAll('[hidden]')).filter(e => getComputedStyle(e).display !== 'none')"
    ".map(e => e.id || e.textContent.trim()).join(' ')";
inline constexpr const char* kControlsOutOfTheirRows =
    "Array.from(document.querySelectorAll('main section:not([hidden]) :is(button, select, input)'))"
    ".filter(e => e.checkVisibility()).filter(e => {"
    " const frame = e.parentElement.closest('.control, .settings-row, .profile-row, .hotkey-display-row, td, p, fieldset, section')"
    ".getBoundingClientRect(); const r = e.getBoundingClientRect();"
    " return r.left < frame.left - 0.5 || r.right > frame.right + 0.5; })"
    ".map(e => e.id || e.textContent.trim()).join(' ')";

#define SKIP_WITHOUT_CHROMIUM(browser)                                                                          \
    if (!(browser))                                                                                            \
        SKIP_FOR_MISSING_TOOL("no Chromium installed: apt-get install chromium, or name one in MONOVUE_CHROMIUM");

} // namespace test
