// The user interface and the partition's menus are not part of this program yet. What the
// application core calls of them answers as their absence means: no dialog opens, no partition
// entries are added. A subsystem that joins the program removes its part here.
#include <DebugPrint.h>
#include <DisplaySettingConfirmation.h>
#include <PartitionServices.h>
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

void DPMenu::appendWindowList(HMENU, UINT, bool) {}

void DPMenu::appendPartitionSubmenu(HMENU) {}

} // namespace VMK
