#pragma once
// The dialog the Linux build shows when the user interface is asked for: the monitor page
// (brightness, contrast, colour mode) in a real browser. Its external object is the main
// dialog's general route into the presenter: getData, setData, call, getCookie, setCookie.
// It is hidden on the simulated desktop, as the browser shows the page; it ends with
// WM_CLOSE, WM_COMMAND 3261 or the program's end.
#include "BrowserPage.h"

#include <dialog/HtmlDialog.h>
#include <presenter/PresenterTAVO.h>

#include <string>

namespace browser {

class MonitorPageDialog : public VMK::HtmlDialog {
public:
    // The page the dialog shows, below the installation's page folder.
    static constexpr const wchar_t* kPage = L"html\\monitor.html";

    // `pageFolder`: the installation's "ui" folder.
    MonitorPageDialog(HWND parent, const std::wstring& pageFolder);
    ~MonitorPageDialog() override;

    BrowserPage& page() noexcept { return *m_page; }
    VMK::PresenterTAVO* presenter() noexcept { return m_presenter; }

protected:
    BOOL onInitDialog() override;
    BOOL preTranslateMessage(MSG* message) override;
    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool showsOnStart() const override { return false; }

private:
    void addExternalMethods();

    BrowserPage* m_page;                       // owned by the dialog base
    std::wstring m_pageFolder;
    VMK::PresenterTAVO* m_presenter = nullptr; // owned
};

} // namespace browser
