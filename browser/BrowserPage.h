#pragma once
// A page view for the Linux build that shows the dialog's pages in a real browser, over the
// loopback interface (server/PageServer.h). The page's external object is our script, whose
// every method call waits for an answer from the dialog's thread: the view takes those calls
// from its window's messages, inside whatever message loop runs, and also while it waits for
// the page to acknowledge a call of a page function, as a hosted browser re-enters the dialog
// when page script calls out during such a call. A call of a page function made while the view
// answers page script (the program calling back from inside an external method) cannot be
// acknowledged before that answer returns to the page: it is sent without waiting, and counts
// as run. A page that is slow to acknowledge keeps its session and holds the dialog's thread
// for one patience at most: once a call went unanswered, the calls that follow are sent
// without waiting until the page has caught up (they reach it in order, a notice replaced by
// a newer one of the same name while both wait), and count as run. The document completes
// when the browser's copy of the page connects, and again after each reconnection.
//
// A file dialog the program opens on the view's thread is shown in the page, and the person's
// answer is entered into it (FileDialogRelay.h). Page script that waits in a call which opened
// the dialog could show nothing meanwhile: that call is answered (with nothing) as the dialog
// opens, and the program's method goes on once the person has answered.
//
// The page shows in the program's one browser window (PageWindowChain.h), never in the
// dialog's own, which stays hidden. The person is told when the page does not come: a hand-off
// that fails, or a page that has not connected 10 s after it, gets a message box that says how
// to open the page by hand, and the dialog then ends unless the page came meanwhile (a page
// that comes while the box waits closes it). Where the build tells a late page elsewhere, as
// the Linux program does on its output (PageOpening::tellPageLate), no box comes and the
// dialog waits for its page until the program is asked to end. The browser's window is found, to bring it forward
// or minimise it, by a mark the page puts in its title for a moment.
#include "FileDialogRelay.h"
#include "PageOpening.h"
#include "server/ExternalCallCodec.h"
#include "server/PageInbox.h"
#include "server/PageServer.h"

#include <dialog/IHtmlView.h>
#include <dialog/IHtmlViewHost.h>
#include <dialog/PageView.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace browser {

class BrowserPage : public VMK::IHtmlView {
public:
    // How long a call of a page function waits for the page's acknowledgement when the page
    // has acknowledged every earlier call.
    static constexpr std::chrono::milliseconds kAckPatience{250};
    // How long the dialog outlives its page, in machine time.
    static constexpr UINT kPageGoneGraceMs = 3000;
    // How long the page has to connect after it was handed to the browser, in machine time.
    static constexpr UINT kConnectPatienceMs = 10000;
    // How long the browser's window is looked for by its title's mark, in machine time.
    static constexpr UINT kFindWindowMs = 2000;

    // `pageFolder`: the Windows folder whose files the browser may load; nothing outside it is served.
    explicit BrowserPage(std::wstring pageFolder);
    ~BrowserPage() override;
    BrowserPage(const BrowserPage&) = delete;
    BrowserPage& operator=(const BrowserPage&) = delete;

    // IHtmlView. attach starts the page server; false when it cannot listen.
    bool attach(HWND dialog, VMK::IHtmlViewHost* host) override;
    // `url` is a page file inside the page folder; the browser's address follows it.
    void navigate(const std::wstring& url) override;
    bool hasDocument() override;
    VMK::PageCallResult callFunction(const std::wstring& name, const std::vector<std::wstring>& arguments) override;
    // The page is zoomed by our script; answers the zoom it set, the last one when it only asks.
    int setOpticalZoom(int percent) override;
    // A browser takes dropped files only as its own navigation; nothing reaches the program.
    void setRegisterAsDropTarget(bool) override {}
    HWND innermostWindow() override { return m_window; }
    bool inDialogWindow() const override { return false; }
    bool minimizePageWindow() override;
    bool getElementText(const std::wstring& id, std::wstring& text) override;
    bool setElementText(const std::wstring& id, const std::wstring& text) override;
    bool getRadioIndex(const std::wstring& group, int& index) override;
    bool setRadioIndex(const std::wstring& group, int index) override;

    // Tests that read what each call found in the page wait longer on a busy machine.
    void setAckPatience(std::chrono::milliseconds patience) { m_ackPatience = patience; }
    // Tests whose machine clock runs far ahead of the browser's reloads, or whose sessions end
    // on purpose, give the page longer to come back.
    void setPageGoneGrace(UINT milliseconds) { m_pageGoneGraceMs = milliseconds; }
    // Tests whose machine clock runs far ahead of the browser give the page longer to connect.
    void setConnectPatience(UINT milliseconds) { m_connectPatienceMs = milliseconds; }
    // The page the person had open went away and the dialog closes unless it comes back.
    bool pageGone() const noexcept { return m_pageGone; }

    // An address of the page navigated to, to open in a browser: each holds a fresh single-use
    // key; empty before the first navigation. Any thread.
    std::string entryAddress() const;

    // Brings the page before the person (dialog thread): the program's browser window shows
    // it, brought forward, or a new one is opened through `opening` (PageWindowChain.h). Asked
    // again while its page is on its way to the browser, nothing is handed over again: the page
    // comes forward once it connects. False when the page could not be handed to a browser and
    // did not come while the person was told so.
    bool present(PageOpening& opening, VMK::PageRole role);
    // Any thread: the start of the dialog's addresses ("/dialog/<number>/").
    std::string pagePrefix() const;
    // Any thread: whether a copy of the page is connected now.
    bool sessionLive() const;
    // Any thread: the page's thread has window work waiting (PageWindowChain).
    void wakeForWindowWork();

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Answers every call of page script that waits (dialog thread).
    void answerPageCalls();
    // One call: the person's clicks and keys that our script reports, or a method of the
    // dialog's external object.
    VMK::ExternalCallStatus answerPageCall(const ExternalCall& call, VMK::ExternalValue& result);
    // A page that connected since the last look completes the document; a page that went away
    // starts the grace after which the dialog closes, and one that came back ends it.
    void noticeSession();
    // Starts the grace after which the dialog closes unless its page comes back.
    void startPageGrace();
    // What the window's other dialogs asked of this page (PageWindowChain).
    void serveWindowWork();
    // Hands the page to the browser in a new window; false when it could not (the person was told).
    bool openWindow();
    // Opens the hand-off file `handOff` the build's way; false as openWindow.
    bool handOver(const std::wstring& handOff);
    // The hand-off file whose key is unspent, written anew when none is; nullopt when none can be.
    std::optional<std::wstring> unspentHandOff();
    // The page did not come (`why` says what failed): the person is told how to open it by
    // hand; false when it still has not connected afterwards.
    bool tellPageMissing(const std::wstring& why);
    // The connection's patience ran out.
    void connectPatienceEnded();
    // The dialog ends: its page hands the window back or closes it.
    void leaveWindow();
    enum class WindowAction { raise, minimize };
    // Finds the browser's window that shows the page (by a mark in its title) and acts on it;
    // false without a live page.
    bool actOnPageWindow(WindowAction action);
    // One look for the marked window; the search ends when found or after kFindWindowMs.
    void lookForPageWindow();
    void endWindowSearch();
    // The grace ran out: the dialog closes unless the page came back meanwhile.
    void pageGraceEnded();
    // Sends one call of a page function and waits for its acknowledgement (see above for a call
    // made while page script waits for the program).
    PageAck callPage(const std::wstring& name, const std::vector<std::wstring>& arguments);
    // A binding of our script, answered with text; nullopt when the page lacks the element.
    std::optional<std::wstring> callBinding(const std::wstring& name, const std::vector<std::wstring>& arguments);
    // A call of page script being answered, which a file dialog may answer early.
    struct AnsweringCall {
        std::shared_ptr<std::promise<std::string>> reply;
        bool replied = false;
    };
    // A window the dialog opened on this thread (a file dialog, a message box) comes in front of
    // the browser's, where the person looks; page script waiting in the call that opened it may
    // go on, and a classic file dialog is also shown in the page.
    void nativeWindowShown(HWND window);
    void fileDialogClosed(HWND dialog);
    // Page script's answer to the file dialog: a file name, or nothing for Cancel.
    std::string answerFileDialog(const std::vector<VMK::ExternalValue>& arguments);
    // Server threads: the file below the page folder, read whole.
    std::optional<std::string> readPageFile(const std::vector<std::string>& names) const;
    // Server threads: a picture of the application icons' folder, read whole; nothing for a
    // name that is not one plain component of that folder.
    std::optional<std::string> readIconPicture(const std::string& name) const;

    const std::wstring m_folder;               // the page folder, without a final backslash
    mutable std::mutex m_pathMutex;            // guards m_pagePath for other threads' reads
    std::wstring m_iconFolder;                 // the application icons' folder; empty for none
    std::atomic<HWND> m_window{nullptr};       // posted to by server threads
    VMK::IHtmlViewHost* m_host = nullptr;      // the dialog, not owned
    std::unique_ptr<PageInbox> m_inbox;
    std::unique_ptr<PageServer> m_server;      // stopped before the inbox goes
    std::wstring m_url;                        // the page file navigated to
    std::string m_pagePath;                    // its path below the page folder ("html/index.html")
    bool m_loaded = false;                     // the browser's page connected for m_url
    HWND m_dialog = nullptr;                   // the dialog the view is part of
    bool m_pageGone = false;                   // it went away; the grace timer runs
    UINT m_pageGoneGraceMs = kPageGoneGraceMs;
    UINT m_connectPatienceMs = kConnectPatienceMs;
    int m_zoom = 100;                          // percent, as last set
    int m_answering = 0;                       // page script's calls being answered now (nested)
    std::chrono::milliseconds m_ackPatience = kAckPatience;
    std::unique_ptr<FileDialogRelay> m_fileDialogs;
    HWND m_fileDialog = nullptr;               // the file dialog the page shows
    std::vector<AnsweringCall*> m_callsAnswered; // page script's calls being answered now, nested
    PageOpening* m_opening = nullptr;          // how the page reaches a browser; set by present
    std::vector<std::wstring> m_handOffs;      // the hand-off files written for this page
    bool m_inWindowChain = false;              // present() entered the page in the window's chain
    bool m_connectWatch = false;               // the connection's patience runs
    bool m_tellingPageMissing = false;         // the box saying the page did not come is up
    bool m_raiseOnConnect = false;             // the window is brought forward once the page connects
    bool m_leftToPerson = false;               // the last hand-off was left to the person to open
    std::optional<WindowAction> m_windowAction; // what the window search is for, while it runs
    std::wstring m_titleMark;                  // the mark the page shows in its title meanwhile
    ULONGLONG m_searchEndsAtMs = 0;            // machine time the search gives up
};

} // namespace browser
