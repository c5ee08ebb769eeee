#pragma once
// A page held in the program's own memory instead of a browser: its elements, radio groups
// and global functions are whatever its owner puts there. The dialog sees it as any other
// view; the owner plays the page's script: it defines page functions (and leaves others out),
// reads every call the program made, calls the external object and clicks elements.
//
// Navigation completes from the dialog's message loop, as a browser's does. The view is two
// windows deep (view and page surface) like a hosted browser.
#include "IHtmlView.h"
#include "IHtmlViewHost.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace VMK {

class InProcessPage : public IHtmlView {
public:
    // A page function: receives the arguments in order, answers its result code.
    using PageFunction = std::function<HRESULT(const std::vector<std::wstring>& arguments)>;
    // One call the program made of a page function.
    struct Call {
        std::wstring function;
        std::vector<std::wstring> arguments;
        bool defined = false; // the page had the function
    };

    InProcessPage() = default;
    ~InProcessPage() override;
    InProcessPage(const InProcessPage&) = delete;
    InProcessPage& operator=(const InProcessPage&) = delete;

    // IHtmlView
    bool attach(HWND dialog, IHtmlViewHost* host) override;
    void navigate(const std::wstring& url) override;
    bool hasDocument() override { return m_loaded; }
    PageCallResult callFunction(const std::wstring& name, const std::vector<std::wstring>& arguments) override;
    int setOpticalZoom(int percent) override;
    void setRegisterAsDropTarget(bool on) override { m_dropTarget = on; }
    HWND innermostWindow() override { return m_surface; }
    bool getElementText(const std::wstring& id, std::wstring& text) override;
    bool setElementText(const std::wstring& id, const std::wstring& text) override;
    bool getRadioIndex(const std::wstring& group, int& index) override;
    bool setRadioIndex(const std::wstring& group, int index) override;

    // The page's script, as its owner writes it.
    void defineFunction(const std::wstring& name, PageFunction function);
    void removeFunction(const std::wstring& name);
    // Every call of a page function so far, in order (also those the page lacked).
    const std::vector<Call>& calls() const noexcept { return m_calls; }
    // The calls of one function that the page had.
    std::vector<std::vector<std::wstring>> callsOf(const std::wstring& function) const;
    void clearCalls() { m_calls.clear(); }
    // A document without any script: every page call fails.
    void setScriptEnabled(bool on) { m_scriptEnabled = on; }

    // The page's elements.
    void addElement(const std::wstring& id, const std::wstring& text = L"");
    // A radio group of `count` buttons, none checked.
    void addRadioGroup(const std::wstring& group, int count);
    std::wstring elementText(const std::wstring& id) const;
    int checkedRadio(const std::wstring& group) const;

    // Page script calling the external object; unknownMethod when no dialog is attached.
    ExternalCallStatus callExternal(const std::wstring& method, const std::vector<ExternalValue>& arguments,
                                    ExternalValue& result);
    // A click on the element, as the user gives it.
    void click(const std::wstring& id);

    const std::wstring& url() const noexcept { return m_url; }
    bool registersAsDropTarget() const noexcept { return m_dropTarget; }
    int zoom() const noexcept { return m_zoom; }

private:
    static LRESULT CALLBACK viewWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void completeNavigation();

    IHtmlViewHost* m_host = nullptr;                       // the dialog, not owned
    HWND m_view = nullptr;                                 // child of the dialog window
    HWND m_surface = nullptr;                              // child of m_view
    std::wstring m_url;                                    // the last navigation's address
    bool m_loaded = false;                                 // a document completed
    bool m_scriptEnabled = true;
    bool m_dropTarget = true;                              // views accept drops unless told otherwise
    int m_zoom = 100;                                      // optical zoom in percent
    std::map<std::wstring, PageFunction> m_functions;      // by name (exact, as script names are)
    std::vector<Call> m_calls;
    std::map<std::wstring, std::wstring> m_elements;       // inner text by element id
    std::map<std::wstring, std::pair<int, int>> m_radios;  // group -> (buttons, checked or -1)
};

} // namespace VMK
