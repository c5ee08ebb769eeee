/*
 * Gives every view model a name, an optional presenter and a listener, refuses every request by
 * default, and turns refusals into "evt.value_refused" notices for the page. tellNotStored feeds
 * tellRefused, which feeds sendToPage.
 */
#include "ViewModelBase.h"

#include "JsonHelper.h"
#include "StoreRefusal.h"

#include "presenter/IBasicPresenter.h"

#include <DebugPrint.h>

namespace VMK {

ViewModelBase::ViewModelBase(IBasicPresenter* presenter) : m_presenter(presenter) {}

ViewModelBase::ViewModelBase() = default;

ViewModelBase::ViewModelBase(std::wstring name) : m_name(std::move(name)) {}

ViewModelBase::ViewModelBase(IBasicPresenter* presenter, std::wstring name)
    : m_presenter(presenter), m_name(std::move(name))
{
}

bool ViewModelBase::getData(std::wstring, std::wstring&)
{
    return false;
}

bool ViewModelBase::setData(std::wstring, const std::wstring&)
{
    return false;
}

bool ViewModelBase::call(std::wstring, const std::wstring&, std::wstring&)
{
    return false;
}

void ViewModelBase::sendToPage(const JsonHelper& notice)
{
    std::wstring text;
    // Without a presenter, or when the notice cannot be serialized, the notice is dropped
    // silently.
    if (m_presenter && notice.toString(text))
        m_presenter->update(text);
}

void ViewModelBase::tellRefused(const std::wstring& setting, const std::wstring& value, const std::wstring& reason)
{
    // Only the setting and the reason are logged, not the value.
    DebugPrint(L"[ViewModel] %ls refused: %ls\n", setting.c_str(), reason.c_str());
    JsonHelper notice(L"evt.value_refused");
    notice.AddValue(L"setting", setting);
    // A page could send anything; what goes back is what the reason names, cut.
    notice.AddValue(L"value", value.substr(0, 100));
    notice.AddValue(L"reason", reason);
    sendToPage(notice);
}

void ViewModelBase::tellNotStored(const std::wstring& setting, const std::wstring& value, const SaveAnswer& answer)
{
    // A written answer is a success, so nothing is logged or sent; otherwise the reason that
    // NotStoredReason gives for the answer becomes the refusal's reason.
    if (answer.isWritten())
        return;
    DebugPrint(L"[ViewModel] %ls not stored: error %lu\n", setting.c_str(), answer.error);
    tellRefused(setting, value, NotStoredReason(answer));
}

} // namespace VMK
