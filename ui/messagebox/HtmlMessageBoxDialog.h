#pragma once
// A small modal HTML dialog whose page talks to exactly one view model: the page's getData,
// setData and call go to it by their whole names, except the box's own commands ("this.resize",
// "this.show", "this.ok", "this.cancel", "this.close"). Clicks of "ButtonOK" and "ButtonCancel"
// end the box with 1 and 2. It starts hidden and is shown by its page; without a view model the
// page gets no external object. With a time limit the box also ends as Cancel once that much
// machine time has passed, so that a page the person cannot see or reach never keeps it open;
// the page learns the time left from the box's command "this.time_left" (milliseconds).
//
// Esc never reaches the page and ends nothing; Enter is the page's (a focused button's), never
// the dialog's OK.
#include "dialog/HtmlDialog.h"

#include <DisplaySettingConfirmation.h>

#include <windows.h>

#include <memory>
#include <string>

namespace VMK {

class HtmlMessageBoxDialog : public HtmlDialog {
public:
    // The client size the box asks for before its page sizes it.
    static constexpr LONG kClientWidth = 635;
    static constexpr LONG kClientHeight = 106;

    // `pageFile`: the full path of the page; `viewModel` (not owned) may be null.
    HtmlMessageBoxDialog(std::unique_ptr<IHtmlView> view, std::wstring pageFile, IHtmlMsgBoxVM* viewModel,
                         const HtmlMessageBox::Style& style);

protected:
    BOOL onInitDialog() override;
    BOOL preTranslateMessage(MSG* message) override;
    LRESULT windowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    bool showsOnStart() const override { return false; }

public:
    void onBeforeNavigate(const std::wstring& url) override;
    void onDocumentComplete(const std::wstring& url) override;

private:
    void addPageMethods();
    // The page's call: the box's own commands, else the view model's.
    std::wstring callFromPage(const std::wstring& name, const std::wstring& arguments);
    void applyStyles();
    // Sizes the window for a client area of this size with its current styles; centred and
    // hidden with the centre flag, else sized where it is. False when no size can be worked out.
    bool placeForClient(LONG width, LONG height);
    // "this.resize" "w,h": a size of two whole numbers, each at least 1 and within the work area.
    void resizeFromPage(const std::wstring& arguments);
    void showFromPage(const std::wstring& arguments);
    // Machine time left before the box gives up, in milliseconds; empty without a time limit.
    std::wstring timeLeft() const;

    std::wstring m_pageFile;
    IHtmlMsgBoxVM* m_viewModel;     // not owned, may be null
    HtmlMessageBox::Style m_style;
    ULONGLONG m_endsAtMs = 0;       // machine time of the time limit; 0 without one
};

} // namespace VMK
