#pragma once
// The splash dialog: the installed page "index_splash.html" with the product's name, version,
// build and panel id, hidden until its page shows it (jsShowUI), ending by itself 4.5 s after it
// opened whether or not it was ever shown. Its presenter answers the page's getData, setData and
// call; the product is not told about it. Everything runs on the thread that made it.
#include "dialog/HtmlDialog.h"

#include <windows.h>

#include <memory>
#include <string>

namespace VMK {

class PresenterTAVO;

class About : public HtmlDialog {
public:
    // The window size the page asks for at start, before the DPI zoom.
    static constexpr int kWidth = 500;
    static constexpr int kHeight = 350;
    // The timer that ends the splash, and the command its procedure posts.
    static constexpr UINT_PTR kEndTimer = 64206;
    static constexpr UINT kEndAfterMs = 4500;

    // `view` shows the page; `pageFile` is the full path of "index_splash.html".
    About(std::unique_ptr<IHtmlView> view, HWND parent, std::wstring pageFile);
    ~About() override;

    bool isShown() const noexcept { return m_shown; }
    PresenterTAVO* presenter() noexcept { return m_presenter; }

protected:
    BOOL onInitDialog() override;
    BOOL preTranslateMessage(MSG* message) override;
    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool showsOnStart() const override { return m_shown; }

public:
    void onBeforeNavigate(const std::wstring& url) override;
    void onDocumentComplete(const std::wstring& url) override;

private:
    void addPageMethods();
    void readProductTexts();
    void showUi();
    void resizeUi(long long width, long long height);
    static void CALLBACK endTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

    std::wstring m_pageFile;
    PresenterTAVO* m_presenter = nullptr;  // owned; made by onInitDialog
    // Texts bound to page elements.
    std::wstring m_productName;
    std::wstring m_productVersion;
    std::wstring m_productType;
    std::wstring m_productBuild;
    bool m_shown = false;                  // the page showed the dialog
    int m_requestedWidth = kWidth;         // the page's size before the DPI zoom
    int m_requestedHeight = kHeight;
};

} // namespace VMK
