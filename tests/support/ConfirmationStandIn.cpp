// The user interface's confirmation of a display-mode change, for test areas that do not answer
// it themselves: no page can be shown, so the previous mode comes back. An area that defines its
// own (to answer keep or restore) keeps this file out of its executable.
#include "ConfirmationStandIn.h"

std::unique_ptr<VMK::IHtmlMsgBoxVM> VMK::CreateDisplaySettingConfirmationVM(IDisplay&, IDisplaySettings&)
{
    return std::make_unique<test::SilentConfirmationModel>();
}

INT_PTR VMK::HtmlMessageBox::DoModal(IHtmlMsgBoxVM&, const wchar_t*, const Style&)
{
    return -1;
}
