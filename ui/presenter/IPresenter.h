#pragma once
// The router between a page and its view models, as the dialog sees it: the external object's
// general methods land here. Called on the dialog's thread.
#include "viewmodels/IViewModel.h"

#include <string>

namespace VMK {

class IGui;

class IPresenter : public IViewModel {
public:
    // Texts come as page script passed them; a null text counts as empty.
    // The view model's text for the name, whatever it answered (empty when it wrote nothing).
    virtual std::wstring getdata(const wchar_t* name) = 0;
    virtual bool setData(const wchar_t* name, const wchar_t* value) = 0;
    // The view model's text when it answered true, else an empty text.
    virtual std::wstring call(const wchar_t* name, const wchar_t* arguments) = 0;
    // An empty text when the cookie is not set.
    virtual std::wstring getCookie(const wchar_t* name) = 0;
    virtual bool setCookie(const wchar_t* name, const wchar_t* value) = 0;
    // Binds the presenter to its dialog: its window's job thread and its view models.
    virtual void attach(IGui* gui) = 0;
    virtual IGui* getGui() = 0;

    using IViewModel::call;
    using IViewModel::setData;
};

} // namespace VMK
