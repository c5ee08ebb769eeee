#include "AnnouncedPages.h"

#include "BrowserFixture.h"

#include <BrowserPage.h>
#include <dialog/PageView.h>

#include <chrono>
#include <mutex>

namespace test {
namespace {

std::mutex g_mutex;
std::string g_address;
bool g_programsGrace = false;

} // namespace

std::string lastAnnouncedPage()
{
    std::lock_guard lock(g_mutex);
    return g_address;
}

void clearAnnouncedPages()
{
    std::lock_guard lock(g_mutex);
    g_address.clear();
    g_programsGrace = false;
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
    if (test::g_programsGrace)
        page->setPageGoneGrace(browser::BrowserPage::kPageGoneGraceMs);
    return page;
}

void AnnouncePageView(IHtmlView& view)
{
    std::lock_guard lock(test::g_mutex);
    test::g_address = static_cast<browser::BrowserPage&>(view).entryAddress();
}

} // namespace VMK
