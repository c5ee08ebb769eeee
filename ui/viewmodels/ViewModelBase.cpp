#include "ViewModelBase.h"

#include "JsonHelper.h"

#include "presenter/IBasicPresenter.h"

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
    if (m_presenter && notice.toString(text))
        m_presenter->update(text);
}

} // namespace VMK
