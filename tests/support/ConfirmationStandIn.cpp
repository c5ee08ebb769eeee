// The user interface's confirmation of a display-mode change, for test areas that do not answer
// it themselves: no page can be shown, so the previous mode comes back. An area that defines its
// own (to answer keep or restore) keeps this file out of its executable.
#include <DisplaySettingConfirmation.h>

std::unique_ptr<VMK::SelectDispSetting_Tavo> VMK::SelectDispSetting_Tavo::create(IDisplay&, IDisplaySettings&)
{
    return std::make_unique<SelectDispSetting_Tavo>();
}

INT_PTR VMK::HtmlMessageBox::DoModal(IHtmlMsgBoxVM&, const wchar_t*, const Style&)
{
    return -1;
}
