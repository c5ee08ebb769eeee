#pragma once
// A view model that serves the HTML message box: the box's getData, setData and call are the
// view model's own, and it keeps the tag the box gives it. Made without presenter or name, as
// the box hands it every name of its page unchanged.
#include "ViewModelBase.h"

#include <DisplaySettingConfirmation.h>

namespace VMK {

class vmHtmlMsgBox : public ViewModelBase, public IHtmlMsgBoxVM {
public:
    vmHtmlMsgBox() = default;

    // One function serves both faces.
    bool getData(std::wstring member, std::wstring& out) override;
    bool setData(std::wstring member, const std::wstring& value) override;
    bool call(std::wstring member, const std::wstring& arguments, std::wstring& out) override;
    void setTag(INT_PTR tag) override { m_tag = tag; }
    INT_PTR getTag() override { return m_tag; }

private:
    INT_PTR m_tag = 0; // as wide as a pointer: the box stores its dialog here
};

} // namespace VMK
