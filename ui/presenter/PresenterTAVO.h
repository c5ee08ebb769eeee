#pragma once
// The brand's presenter: registers the view models of the brand's pages and keeps the DDC/CI
// change notice as a page cookie for the page to read.
#include "HtmlPresenter.h"

namespace VMK {

class IGui;

class PresenterTAVO : public HtmlPresenter {
public:
    PresenterTAVO() = default;
    ~PresenterTAVO() override;

    // "this.ddc_changed" becomes the page cookie of that name instead of a page call.
    void callJs(const std::wstring& function, const std::wstring& argument) override;
    void registerViewModels() override;
};

// The one way presenters are made: bound to the dialog, with a zoom helper that follows the
// dialog's window once it exists.
PresenterTAVO* createPresenter(IGui* gui);

} // namespace VMK
