#pragma once
// A page shown inside a dialog: the dialog's way to navigate, to reach the page's elements and
// to call the page's global script functions. One back end per way of showing pages; each
// runs on the dialog's thread only.
#include <windows.h>

#include <string>
#include <vector>

namespace VMK {

class IHtmlViewHost;

// How a call of a page function ended.
struct PageCallResult {
    enum class Outcome {
        noDocument, // nothing is loaded
        noScript,   // the document has no script to call into
        noFunction, // the page defines no global function of that name
        invoked,    // the function ran; `code` is its result code
    };
    Outcome outcome = Outcome::noDocument;
    HRESULT code = 0;
};

class IHtmlView {
public:
    virtual ~IHtmlView() = default;

    // Creates the view's window as a child of the dialog's window and reports to `host`.
    virtual bool attach(HWND dialog, IHtmlViewHost* host) = 0;
    // Starts loading `url`; the host hears onBeforeNavigate now and onDocumentComplete later,
    // from the dialog's message loop.
    virtual void navigate(const std::wstring& url) = 0;
    virtual bool hasDocument() = 0;
    // Calls the page's global function `name` with the texts, in order.
    virtual PageCallResult callFunction(const std::wstring& name, const std::vector<std::wstring>& arguments) = 0;
    // Sets the optical zoom in percent and answers the zoom the view now shows; 0 only asks.
    virtual int setOpticalZoom(int percent) = 0;
    // Whether the view accepts files dropped on it by itself (dialogs switch it off).
    virtual void setRegisterAsDropTarget(bool on) = 0;
    // The innermost child window of the view: the one that receives the page's input.
    virtual HWND innermostWindow() = 0;
    // Whether the page shows inside the dialog's own window. A view whose page a browser shows
    // in a window of its own answers false: the dialog's window then never shows (it would be
    // an empty second window beside the page), and what acts on "the window" acts on the
    // page's window where it can.
    virtual bool inDialogWindow() const { return true; }
    // Minimises the window that shows the page when it is not the dialog's own; false when
    // there is none or it cannot be reached.
    virtual bool minimizePageWindow() { return false; }

    // The page elements the dialog's bindings read and write: an element's inner text, and
    // the position (from 0) of the checked button of a radio group, -1 when none is checked.
    // False when the document has no such element.
    virtual bool getElementText(const std::wstring& id, std::wstring& text) = 0;
    virtual bool setElementText(const std::wstring& id, const std::wstring& text) = 0;
    virtual bool getRadioIndex(const std::wstring& group, int& index) = 0;
    virtual bool setRadioIndex(const std::wstring& group, int index) = 0;
};

} // namespace VMK
