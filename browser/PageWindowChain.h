#pragma once
// The program's one browser window, shared by the dialogs whose pages it shows. One dialog's
// page is the window's document (the holder); a dialog that comes while it shows (the splash, a
// display-mode confirmation) is shown over it, in a frame of that document, which goes when the
// dialog ends, so that the holder's page and session stay as they were. The main dialog asked
// for while a passing dialog holds the window (the splash alone) takes the window from it for
// good; asked for while a question holds it, it waits until the question is answered and then
// gets the window. When the
// holder ends, the window goes to the dialog shown over it or waiting for it, and with the last
// dialog it closes. The window is a browser's, so the dialogs act on it through the holder's
// page: told to go to another dialog's address, to show or remove a frame, or to close.
//
// Pages live on their dialogs' threads, which may differ (the confirmation runs on the
// product's job thread while no main dialog is open): what a page must do is left for it here
// and its thread is woken (BrowserPage::wakeForWindowWork); nothing here calls into another
// page but for its thread-safe parts (its session's state, a fresh entry address).
#include <dialog/PageView.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace browser {

class BrowserPage;

class PageWindowChain {
public:
    static PageWindowChain& instance();

    // What became of a dialog's request for the window.
    enum class Presented {
        shown,      // its page already holds the window: bring the window forward
        navigating, // the holder's page goes to this dialog's address, which takes the window
        overlaid,   // the holder's page shows this dialog's over it
        waiting,    // behind a question: it gets the window once the question is answered
        needsWindow // no window shows a page of the program's: open one
    };
    // Called on `page`'s thread.
    Presented present(BrowserPage& page, VMK::PageRole role);
    // What an ending page must do with the window (nothing when it does not hold it).
    struct Leaving {
        std::optional<std::string> goTo; // hand the window on: this dialog's entry address
        bool close = false;              // no dialog wants it any more
    };
    // The dialog of `page` ends; called on its thread before its server stops.
    Leaving leave(BrowserPage& page);

    // How the window came to a dialog that waited for it or was shown over the holder.
    enum class Return {
        none,
        handedBack, // the holder's page was told to go to this dialog's address
        windowGone  // the holder ended without a page: the window was closed meanwhile
    };
    // What a page's thread has been asked to do.
    struct Work {
        std::optional<std::string> goTo;  // another dialog takes the window: go to its address
        std::vector<std::string> overlays; // show these dialogs' addresses over the page
        std::vector<std::string> removals; // remove the frames of these dialogs' prefixes
        bool raise = false;                // bring the window forward
        Return returned = Return::none;
    };
    Work takeWork(BrowserPage& page);

private:
    enum class Place {
        waiting,  // for the window, behind a question
        holder,   // its page is the window's document
        over,     // its page shows in a frame over the holder's
        replaced  // the main dialog took the window from it: it has no part in the window any more
    };
    struct Entry {
        BrowserPage* page = nullptr;
        VMK::PageRole role = VMK::PageRole::main;
        Place place = Place::waiting;
        Work work;
    };
    // Leaves `work` for the page of `entry` and wakes its thread.
    void ask(Entry& entry, Work work);
    Entry* find(const BrowserPage& page);
    Entry* holder();

    std::mutex m_mutex;
    std::vector<Entry> m_chain; // in the order they came
};

} // namespace browser
