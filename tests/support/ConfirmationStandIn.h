#pragma once
// A view model for the confirmation of a display-mode change that knows no member, for test
// areas whose confirmation shows no page.
#include <DisplaySettingConfirmation.h>

namespace test {

class SilentConfirmationModel : public VMK::IHtmlMsgBoxVM {
public:
    bool getData(std::wstring, std::wstring&) override { return false; }
    bool setData(std::wstring, const std::wstring&) override { return false; }
    bool call(std::wstring, const std::wstring&, std::wstring&) override { return false; }
    void setTag(INT_PTR tag) override { tag_ = tag; }
    INT_PTR getTag() override { return tag_; }

private:
    INT_PTR tag_ = 0;
};

} // namespace test
