/*
 * Sets up the tests' page views and records what their dialogs hand to a browser. CreatePageView
 * gives each page the test's patience and grace, and AnnouncePageView presents it either through
 * the Linux program's opening or through a recorder that keeps the address, a count and the time
 * of opening. The test-side functions read and set that shared state, each under g_mutex, so
 * dialog threads and the test see it together. clearAnnouncedPages resets everything but the last
 * opening time.
 */
#include "AnnouncedPages.h"

#include "BrowserFixture.h"

#include <BrowserPage.h>
#include <DialogPageOpening.h>
#include <dialog/PageView.h>

#include <chrono>
#include <mutex>
#include <optional>

namespace test {
namespace {

std::mutex g_mutex;
std::string g_address;
int g_count = 0;
ULONGLONG g_atMs = 0;
bool g_programsGrace = false;
bool g_linuxOpening = false;
// open() maps it: unset leaves the page to the person (the test), true reports a started browser,
// false a failure.
std::optional<bool> g_browserStarts; // nullopt: the test opens what was handed over

// Keeps the address a dialog would hand the browser, for the test to open.
class RecordedOpening : public browser::PageOpening {
public:
    std::optional<std::wstring> writeHandOff(const std::string& address) override
    {
        std::lock_guard lock(g_mutex);
        g_address = address;
        ++g_count;
        // The count is already raised, so the third hand-off yields C:\HandOff\open-3.html; no
        // file is written and remove does nothing.
        return L"C:\\HandOff\\open-" + std::to_wstring(g_count) + L".html";
    }
    Opened open(const std::wstring&) override
    {
        std::lock_guard lock(g_mutex);
        g_atMs = GetTickCount64();
        if (!g_browserStarts)
            return Opened::leftToPerson;
        return *g_browserStarts ? Opened::browserStarted : Opened::failed;
    }
    // As the Windows program: the message box tells the person.
    bool tellPageLate(const std::wstring&) override { return false; }
    void remove(const std::wstring&) override {}
};

} // namespace

std::string lastAnnouncedPage()
{
    std::lock_guard lock(g_mutex);
    return g_address;
}

int announcedPageCount()
{
    std::lock_guard lock(g_mutex);
    return g_count;
}

ULONGLONG lastAnnouncedAtMs()
{
    std::lock_guard lock(g_mutex);
    return g_atMs;
}

void pretendBrowserStarts(bool starts)
{
    std::lock_guard lock(g_mutex);
    g_browserStarts = starts;
}

void clearAnnouncedPages()
{
    std::lock_guard lock(g_mutex);
    g_address.clear();
    g_count = 0;
    g_programsGrace = false;
    g_linuxOpening = false;
    g_browserStarts.reset();
}

void handPagesOverAsTheLinuxProgram()
{
    std::lock_guard lock(g_mutex);
    g_linuxOpening = true;
}

void keepProgramsPageGrace()
{
    std::lock_guard lock(g_mutex);
    g_programsGrace = true;
}

} // namespace test

namespace VMK {

std::unique_ptr<IHtmlView> CreatePageView(const std::wstring& pageFolder)
{
    auto page = test::browserPage(pageFolder);
    // A loaded host is slow to acknowledge the dialog's calls.
    page->setAckPatience(std::chrono::seconds(20));
    std::lock_guard lock(test::g_mutex);
    if (test::g_programsGrace) {
        page->setPageGoneGrace(browser::BrowserPage::kPageGoneGraceMs);
        page->setConnectPatience(browser::BrowserPage::kConnectPatienceMs);
    } else {
        // Without the program's grace a page waits an hour for a browser to connect.
        page->setConnectPatience(3600 * 1000);
    }
    return page;
}

bool AnnouncePageView(IHtmlView& view, PageRole role)
{
    // The recorder keeps no state of its own, only the globals, so one instance serves every
    // dialog.
    static test::RecordedOpening recorded;
    bool asLinuxProgram = false;
    {
        std::lock_guard lock(test::g_mutex);
        asLinuxProgram = test::g_linuxOpening;
    }
    browser::PageOpening& opening = asLinuxProgram ? browser::DialogPageOpening() : recorded;
    return static_cast<browser::BrowserPage&>(view).present(opening, role);
}

} // namespace VMK
