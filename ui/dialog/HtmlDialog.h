#pragma once
// Base of the program's HTML dialogs: a top-level window that shows one page through an
// IHtmlView, runs its own modal loop, offers page script an external object (a table of
// methods), binds element texts and radio groups to its fields, and reports clicks on page
// elements by id. Everything runs on the thread that creates the dialog.
//
// The modal loop hands every message for the dialog or one of its child windows to
// preTranslateMessage first; a message it consumes goes no further. Enter and Esc end the
// dialog through onOK and onCancel, as do WM_COMMAND IDOK/IDCANCEL and WM_CLOSE.
//
// Where the view shows the page in a browser's window of its own, the dialog's window exists
// hidden (it owns what the dialog opens, file dialogs and message boxes) and never shows,
// whoever asks: every show is taken out of its position changes.
#include "ExternalMethodTable.h"
#include "IHtmlView.h"
#include "IGui.h"
#include "IHtmlViewHost.h"

#include <windows.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace VMK {

class HtmlDialog : public IHtmlViewHost, public IGui {
public:
    // `view` shows the page; `parent` owns the dialog (may be null).
    HtmlDialog(std::unique_ptr<IHtmlView> view, HWND parent, int width, int height);
    ~HtmlDialog() override;
    HtmlDialog(const HtmlDialog&) = delete;
    HtmlDialog& operator=(const HtmlDialog&) = delete;

    // Creates and initialises the dialog, shows it (unless showsOnStart says otherwise), runs
    // the modal loop until endDialog and destroys the window. Answers the value given to
    // endDialog, or -1 when the window could not be made. A WM_QUIT met on the way ends the
    // loop too and is posted again for the loop outside.
    INT_PTR doModal();
    // The first half of doModal: the window, the view and onInitDialog, without a loop of
    // its own. False when the window could not be made.
    bool create();
    // Handles every message waiting for this thread as the modal loop does, then returns.
    void pumpMessages();
    // Ends the modal loop with `result`; the window goes when the loop ends.
    void endDialog(INT_PTR result);
    bool isEnded() const noexcept { return m_ended; }

    HWND hwnd() const noexcept { return m_window; }
    IHtmlView* view() const noexcept { return m_view.get(); }
    // Whether the dialog's own window may show: not while its page is in a browser's window.
    bool showsOwnWindow() const { return !m_view || m_view->inDialogWindow(); }

    // Copies the bound fields into the page (false) or the page into the fields (true).
    // Elements the document lacks are skipped; false when there is no document.
    bool updateData(bool saveAndValidate);

    // Windows sends (never posts) the end of a user's move or size and a DPI change to the
    // window procedure, past preTranslateMessage: `handler` hears those two, so a presenter
    // still re-zooms the dialog.
    using SentMessageHandler = std::function<void(HWND, UINT, WPARAM, LPARAM)>;
    void setSentMessageHandler(SentMessageHandler handler) { m_sentMessages = std::move(handler); }

    // IGui: the page's functions get their own copy of the arguments with every call.
    HWND getHwnd() override { return m_window; }
    bool runJs(const std::wstring& function, const std::list<std::wstring>& arguments) override;
    int setOpticalZoom(int percent) override;

    // IHtmlViewHost
    ExternalCallStatus onExternalCall(const std::wstring& method, const std::vector<ExternalValue>& arguments,
                                      ExternalValue& result) override;
    void onElementClick(const std::wstring& elementId) override;
    bool onPageKey(MSG& message) override;
    // The base does nothing before a navigation and fills the page from the bound fields once
    // a document completed; overrides call it.
    void onBeforeNavigate(const std::wstring& url) override;
    void onDocumentComplete(const std::wstring& url) override;

protected:
    // After the window and the view exist; the answer is not used.
    virtual BOOL onInitDialog();
    // True when the message is consumed.
    virtual BOOL preTranslateMessage(MSG* message);
    // Enter, IDOK: the base reads the page into the fields and ends with IDOK.
    virtual void onOK();
    // Esc, IDCANCEL, WM_CLOSE: the base ends with IDCANCEL.
    virtual void onCancel();
    // The dialog window's messages; the base handles the commands above.
    virtual LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // Whether doModal shows the window after onInitDialog (a page may show it itself).
    virtual bool showsOnStart() const { return true; }

    void navigate(const std::wstring& url);
    // The element's inner text follows `*text` (owned by the dialog's subclass).
    void bindText(const std::wstring& elementId, std::wstring* text);
    // The radio group's checked button (0, 1, ...) follows `*value`.
    void bindRadio(const std::wstring& group, int* value);
    // Runs `handler` with the element's id when the page element is clicked.
    void onClick(const std::wstring& elementId, std::function<void(const std::wstring&)> handler);
    ExternalMethodTable& externalMethods() noexcept { return m_external; }

private:
    static LRESULT CALLBACK staticWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Pre-translates and dispatches one retrieved message.
    void handle(MSG& message);
    bool isOwnWindow(HWND window) const;
    void destroy();

    std::unique_ptr<IHtmlView> m_view;            // shows the page
    HWND m_parent;                                // owner of the dialog, may be null
    int m_width;                                  // size at creation
    int m_height;
    HWND m_window = nullptr;                      // the dialog window while it exists
    bool m_ended = false;                         // endDialog was called
    INT_PTR m_result = -1;                        // value given to endDialog
    ExternalMethodTable m_external;               // the page's external object
    std::map<std::wstring, std::wstring*> m_textBindings;  // element id -> field
    std::map<std::wstring, int*> m_radioBindings;          // radio group -> field
    std::map<std::wstring, std::function<void(const std::wstring&)>> m_clickHandlers; // by element id
    SentMessageHandler m_sentMessages;            // hears WM_EXITSIZEMOVE and WM_DPICHANGED
};

} // namespace VMK
