#include "PageWindowChain.h"

#include "BrowserPage.h"

#include <algorithm>
#include <utility>

namespace browser {

namespace {

PageWindowChain::Work raising()
{
    PageWindowChain::Work work;
    work.raise = true;
    return work;
}

} // namespace

PageWindowChain& PageWindowChain::instance()
{
    static PageWindowChain chain;
    return chain;
}

PageWindowChain::Entry* PageWindowChain::find(const BrowserPage& page)
{
    const auto found = std::find_if(m_chain.begin(), m_chain.end(), [&](const Entry& entry) { return entry.page == &page; });
    return found == m_chain.end() ? nullptr : &*found;
}

PageWindowChain::Entry* PageWindowChain::holder()
{
    const auto found =
        std::find_if(m_chain.begin(), m_chain.end(), [](const Entry& entry) { return entry.place == Place::holder; });
    return found == m_chain.end() ? nullptr : &*found;
}

void PageWindowChain::ask(Entry& entry, Work work)
{
    if (work.goTo)
        entry.work.goTo = std::move(work.goTo);
    entry.work.overlays.insert(entry.work.overlays.end(), work.overlays.begin(), work.overlays.end());
    entry.work.removals.insert(entry.work.removals.end(), work.removals.begin(), work.removals.end());
    entry.work.raise = entry.work.raise || work.raise;
    if (work.returned != Return::none)
        entry.work.returned = work.returned;
    entry.page->wakeForWindowWork();
}

PageWindowChain::Presented PageWindowChain::present(BrowserPage& page, VMK::PageRole role)
{
    std::lock_guard lock(m_mutex);
    Entry* shown = holder();
    const bool windowLive = shown && shown->page->sessionLive();
    if (Entry* own = find(page)) {
        if (own == shown && windowLive)
            return Presented::shown;
        if (own != shown && windowLive) {
            // Shown over the holder, or waiting behind its question: the window comes forward.
            ask(*shown, raising());
            return Presented::waiting;
        }
        // Its window is gone, or never came: it is asked for anew.
        m_chain.erase(m_chain.begin() + (own - m_chain.data()));
    }
    if (!windowLive) {
        // No page of the program's shows: a window of its own. Whoever held the window before
        // gets it back when this dialog ends.
        for (Entry& entry : m_chain) {
            if (entry.place == Place::holder || entry.place == Place::over)
                entry.place = Place::waiting;
        }
        m_chain.push_back(Entry{&page, role, Place::holder, {}});
        return Presented::needsWindow;
    }
    if (role != VMK::PageRole::main) {
        const std::string address = page.entryAddress();
        m_chain.push_back(Entry{&page, role, Place::over, {}});
        Work work = raising();
        work.overlays.push_back(address);
        ask(*holder(), std::move(work));
        return Presented::overlaid;
    }
    const bool question = shown->role == VMK::PageRole::question ||
                          std::any_of(m_chain.begin(), m_chain.end(), [](const Entry& entry) {
                              return entry.place == Place::over && entry.role == VMK::PageRole::question;
                          });
    if (question) {
        m_chain.insert(m_chain.begin(), Entry{&page, role, Place::waiting, {}});
        ask(*holder(), raising());
        return Presented::waiting;
    }
    // The main dialog takes the window from the dialog that passes through it (the splash alone)
    // and whatever was shown over that one.
    for (Entry& entry : m_chain) {
        if (entry.place == Place::holder || entry.place == Place::over)
            entry.place = Place::replaced;
    }
    const std::string address = page.entryAddress();
    Entry& previous = *shown;
    Work work;
    work.goTo = address;
    ask(previous, std::move(work));
    m_chain.push_back(Entry{&page, role, Place::holder, {}});
    return Presented::navigating;
}

PageWindowChain::Leaving PageWindowChain::leave(BrowserPage& page)
{
    std::lock_guard lock(m_mutex);
    Entry* own = find(page);
    if (!own)
        return {};
    const Place place = own->place;
    m_chain.erase(m_chain.begin() + (own - m_chain.data()));
    if (place == Place::over) {
        if (Entry* shown = holder()) {
            Work work;
            work.removals.push_back(page.pagePrefix());
            ask(*shown, std::move(work));
        }
        return {};
    }
    if (place != Place::holder)
        return {};
    const bool live = page.sessionLive();
    // The window goes to the dialog shown last over it, else to the one that came last to wait.
    auto next = std::find_if(m_chain.rbegin(), m_chain.rend(), [](const Entry& entry) { return entry.place == Place::over; });
    if (next == m_chain.rend())
        next = std::find_if(m_chain.rbegin(), m_chain.rend(), [](const Entry& entry) { return entry.place == Place::waiting; });
    if (next == m_chain.rend())
        return Leaving{std::nullopt, live};
    // Frames over the page that goes are gone with it: those dialogs wait for the window again.
    for (Entry& entry : m_chain) {
        if (entry.place == Place::over)
            entry.place = Place::waiting;
    }
    next->place = Place::holder;
    Work work;
    work.returned = live ? Return::handedBack : Return::windowGone;
    ask(*next, std::move(work));
    if (!live)
        return {};
    return Leaving{next->page->entryAddress(), false};
}

PageWindowChain::Work PageWindowChain::takeWork(BrowserPage& page)
{
    std::lock_guard lock(m_mutex);
    Entry* own = find(page);
    if (!own)
        return {};
    return std::exchange(own->work, Work{});
}

} // namespace browser
