/*
 * Each member forwards to ViewModelBase, so every getData, setData and call answers false; only
 * the tag is kept.
 */
#include "vmHtmlMsgBox.h"

namespace VMK {

bool vmHtmlMsgBox::getData(std::wstring member, std::wstring& out)
{
    return ViewModelBase::getData(std::move(member), out);
}

bool vmHtmlMsgBox::setData(std::wstring member, const std::wstring& value)
{
    return ViewModelBase::setData(std::move(member), value);
}

bool vmHtmlMsgBox::call(std::wstring member, const std::wstring& arguments, std::wstring& out)
{
    return ViewModelBase::call(std::move(member), arguments, out);
}

} // namespace VMK
