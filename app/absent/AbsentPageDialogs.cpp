// The tools that run the product without pages have no splash dialog and no HTML message box:
// the about command opens nothing, and without a page to confirm a display-mode change, the
// mode that worked before comes back.
#include <DebugPrint.h>
#include <DisplaySettingConfirmation.h>
#include <UiServices.h>

namespace VMK {
namespace {

// The confirmation's view model where no page asks it anything.
class AbsentConfirmationModel : public IHtmlMsgBoxVM {
public:
    bool getData(std::wstring, std::wstring&) override { return false; }
    bool setData(std::wstring, const std::wstring&) override { return false; }
    bool call(std::wstring, const std::wstring&, std::wstring&) override { return false; }
    void setTag(INT_PTR tag) override { m_tag = tag; }
    INT_PTR getTag() override { return m_tag; }

private:
    INT_PTR m_tag = 0;
};

} // namespace

void ShowAboutDialog(HWND)
{
    DebugPrint(L"[ShowAboutDialog] this program has no user interface\n");
}

std::unique_ptr<IHtmlMsgBoxVM> CreateDisplaySettingConfirmationVM(IDisplay&, IDisplaySettings&)
{
    return std::make_unique<AbsentConfirmationModel>();
}

INT_PTR HtmlMessageBox::DoModal(IHtmlMsgBoxVM&, const wchar_t*, const Style&)
{
    DebugPrint(L"[HtmlMessageBox] this program has no user interface\n");
    return -1;
}

} // namespace VMK
