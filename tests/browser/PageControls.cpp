/*
 * Drives the main dialog's page shell in headless Chromium the way a person would. openShell
 * starts the browser, the product and the dialog, loads the page's entry address and waits for the
 * page to connect. Every other helper reaches the page through the one browser held in chromium_,
 * so each needs openShell to have returned true first. Answers come back from evaluate as JSON and
 * are checked for their type before use. choose moves a select with arrow-key presses instead of
 * setting its value.
 */
#include "PageControls.h"

#include "support/WaitUntil.h"

#include <fstream>

namespace test {

bool PageControlsTest::openShell()
{
    chromium_ = startBrowser();
    // Without a browser nothing else is started and the caller gets false.
    if (!chromium_)
        return false;
    startProduct();
    openDialog();
    page().setAckPatience(std::chrono::seconds(20));
    chromium_->openRecording(page().entryAddress());
    // The page counts as ready only when the monovue object exists, reports connected, and its
    // shell has a current page. When the wait fails, the page's visible text is logged, but the
    // function still returns true.
    EXPECT_TRUE(chromium_->waitFor("window.monovue && window.monovue.connected() && "
                                   "window.monovueShell.current() !== null"))
        << chromium_->evaluate("document.body.innerText").dump();
    return true;
}

bool PageControlsTest::showPage(const std::string& name)
{
    chromium().click("#page-list button[data-page=" + name + "]");
    // The wait is on the section with id page-<name> losing its hidden flag, not on the click
    // itself.
    return chromium().waitFor("!document.getElementById('page-" + name + "').hidden");
}

bool PageControlsTest::settles(const std::function<bool()>& done)
{
    // Each poll pumps the dialog before checking done, so page calls are served while the test
    // waits; the result is whatever waitUntil returns.
    return waitUntil([&] {
        pump();
        return done();
    });
}

std::string PageControlsTest::text(const std::string& id)
{
    const nlohmann::json value = chromium().evaluate("document.getElementById('" + id + "').textContent");
    // Any non-string answer becomes a placeholder that names the id, so a failed expectation shows
    // which element was missing.
    return value.is_string() ? value.get<std::string>() : "<no element " + id + ">";
}

void PageControlsTest::focus(const std::string& id)
{
    chromium().evaluate("document.getElementById('" + id + "').focus()");
}

bool PageControlsTest::choose(const std::string& selector, const std::string& option)
{
    // The selector and option are JSON-encoded so quotes in them still form valid script string
    // literals; ids elsewhere are pasted raw inside single quotes.
    const std::string select = "document.querySelector(" + nlohmann::json(selector).dump() + ")";
    const nlohmann::json wanted = chromium().evaluate(
        "Array.from(" + select + ".options).findIndex(o => o.textContent === " + nlohmann::json(option).dump() + ")");
    // findIndex gives -1 when no option's text matches exactly; then nothing is focused or
    // pressed.
    if (!wanted.is_number() || wanted.get<int>() < 0)
        return false;
    chromium().evaluate(select + ".focus()");
    // Each pass reads selectedIndex and presses one arrow toward the wanted index. For example,
    // from index 0 to 3 it presses ArrowDown three times and returns true on the fourth read.
    // After 100 presses without arriving it returns false.
    for (int step = 0; step < 100; ++step) {
        const int at = chromium().evaluate(select + ".selectedIndex").get<int>();
        if (at == wanted.get<int>())
            return true;
        if (at < wanted.get<int>())
            press("ArrowDown", VK_DOWN);
        else
            press("ArrowUp", VK_UP);
    }
    return false;
}

std::string PageControlsTest::optionWith(const std::string& id, const std::string& part)
{
    // find yields undefined when no option text contains part; the || '' turns that into an empty
    // string.
    const nlohmann::json found = chromium().evaluate("(Array.from(document.getElementById('" + id +
                                                     "').options, o => o.textContent).find(t => t.includes(" +
                                                     nlohmann::json(part).dump() + ")) || '')");
    return found.is_string() ? found.get<std::string>() : "";
}

void PageControlsTest::typeInto(const std::string& id, const std::string& typed)
{
    chromium().click("#" + id);
    // Selecting the field's text first makes the typed text replace the old value instead of being
    // added to it.
    chromium().evaluate("document.getElementById('" + id + "').select()");
    chromium().type(typed);
}

namespace {

// The shown page's pictures that have a source and have not loaded.
const char* const kPicturesNotLoaded = "Array.from(document.querySelectorAll('main section:not([hidden]) img'))"
                                       ".filter(i => i.getAttribute('src') && !i.hidden && !(i.complete && i.naturalWidth > 0))";

} // namespace

std::string PageControlsTest::picturesLoaded()
{
    // Returns script text without running it, for passing to a wait such as waitFor.
    return std::string(kPicturesNotLoaded) + ".length === 0";
}

std::string PageControlsTest::picturesNotLoaded()
{
    const nlohmann::json missing =
        chromium().evaluate(std::string(kPicturesNotLoaded) + ".map(i => i.getAttribute('src')).join(' ')");
    return missing.is_string() ? missing.get<std::string>() : "<no answer>";
}

std::string PageControlsTest::problems()
{
    std::string lines;
    for (const std::string& problem : chromium().problems())
        lines += problem + "\n";
    return lines;
}

void PageControlsTest::savePicture(const std::string& name)
{
    const std::string png = chromium().screenshot();
    // A PNG begins with an 8-byte signature whose bytes 1 to 3 spell PNG, so the size check also
    // keeps substr within the data.
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    // The temporary stream is flushed and closed at the end of this statement.
    std::ofstream(buildFolder() + "/" + name, std::ios::binary) << png;
}

} // namespace test
