#pragma once
// What the tests of the pages' controls share: the main dialog's page shell in headless
// Chromium over the program's product, used as a person uses it (clicks of the mouse, keys,
// typing) and watched for anything the page reports as going wrong (console errors, uncaught
// exceptions, requests answered 403 or 404).
#include "BrowserFixture.h"
#include "HeadlessChromium.h"

#include <functional>
#include <memory>
#include <string>

namespace test {

class PageControlsTest : public BrowserTest {
protected:
    explicit PageControlsTest(std::string description = {}) : BrowserTest(std::move(description)) {}
    ~PageControlsTest() override { chromium_.reset(); }

    // The page shell in a browser that records what goes wrong, once the page is connected and
    // shows its first page; false without Chromium.
    bool openShell();
    HeadlessChromium& chromium() { return *chromium_; }

    // The page's entry of the navigation clicked; true once the page shows.
    bool showPage(const std::string& name);
    // Serves the dialog until `done` holds; false when it never does.
    bool settles(const std::function<bool()>& done);
    // A text of the page, as it shows it.
    std::string text(const std::string& id);
    // The select the CSS selector finds focused and moved with the arrow keys to the option
    // whose text is `option`, as a person picks one with the keyboard; false when it has none.
    bool choose(const std::string& selector, const std::string& option);
    // The text of the option of the select with this id that contains `part`; empty when none does.
    std::string optionWith(const std::string& id, const std::string& part);
    // The field clicked, its text selected and `typed` typed over it.
    void typeInto(const std::string& id, const std::string& typed);
    // A key pressed on the focused element.
    void press(const std::string& key, int virtualKey) { chromium().pressKey(key, virtualKey); }
    // The element focused without a click (a person tabs to it).
    void focus(const std::string& id);
    // A script expression, true once every picture the shown page shows has loaded.
    static std::string picturesLoaded();
    // The sources of the shown page's pictures that have not loaded.
    std::string picturesNotLoaded();
    // What the page reported as going wrong, one line each; empty when nothing did.
    std::string problems();
    // The picture of the page left in the build folder for people to look at.
    void savePicture(const std::string& name);

private:
    std::unique_ptr<HeadlessChromium> chromium_;
};

#define OPEN_SHELL() SKIP_WITHOUT_CHROMIUM(openShell())

} // namespace test
