// The user interface is not part of this program yet. What the application core calls of it
// answers as its absence means: no dialog opens. A part that joins the program goes from here.
#include <DebugPrint.h>
#include <DisplaySettingConfirmation.h>
#include <UiServices.h>

namespace VMK {

void ShowAboutDialog(HWND)
{
    DebugPrint(L"[ShowAboutDialog] this program has no user interface\n");
}

// Without a page to confirm a display-mode change, the mode that worked before comes back.
std::unique_ptr<SelectDispSetting_Tavo> SelectDispSetting_Tavo::create(IDisplay&, IDisplaySettings&)
{
    return std::make_unique<SelectDispSetting_Tavo>();
}

INT_PTR HtmlMessageBox::DoModal(IHtmlMsgBoxVM&, const wchar_t*, const Style&)
{
    DebugPrint(L"[HtmlMessageBox] this program has no user interface\n");
    return -1;
}

} // namespace VMK
