#pragma once
// What the confirmation of a display-mode change needs of the HTML user interface, which
// defines these: the modal HTML message box and the view model of its confirmation page.
#include "IDisplay.h"
#include "IDisplaySettings.h"

#include <windows.h>

#include <memory>
#include <string>

namespace VMK {

// A page's view model as the HTML message box serves it: the box hands every name of its page
// to it unchanged. Called on the thread that shows the box.
class IHtmlMsgBoxVM {
public:
    virtual ~IHtmlMsgBoxVM() = default;
    // The member's state as text; false when the member is unknown.
    virtual bool getData(std::wstring member, std::wstring& out) = 0;
    // Changes the member; false when it is unknown or the change was refused.
    virtual bool setData(std::wstring member, const std::wstring& value) = 0;
    // Runs the member as a command; false when it is unknown or failed.
    virtual bool call(std::wstring member, const std::wstring& arguments, std::wstring& out) = 0;
    // One integer as wide as a pointer, kept for whoever sets it (the box sets its dialog).
    virtual void setTag(INT_PTR tag) = 0;
    virtual INT_PTR getTag() = 0;
};

// The view model of "dialog_confirm_change.html": through it the page reads the display's
// resolution and refresh rates ("display.setting") and may store a setting of its choice. Made
// on the main thread with the displays plug-in's interfaces; kept until the box ends.
std::unique_ptr<IHtmlMsgBoxVM> CreateDisplaySettingConfirmationVM(IDisplay& displays, IDisplaySettings& settings);

// The modal HTML message box.
class HtmlMessageBox {
public:
    // How the box shows itself.
    struct Style {
        bool caption = true;     // a caption with the system menu, and the dialog's edges
        bool topmost = true;
        bool centred = false;    // on the work area of its monitor
        // Machine time after which the box ends as Cancel when its page has not ended it; 0
        // leaves the end to the page alone.
        DWORD timeLimitMs = 0;
    };

    // Shows the page of the installation's "ui\html" folder over the view model, modally on the
    // calling (main) thread. 1 when the page confirms; 2 when it cancels, closes itself or its
    // time runs out; -1 when it cannot be shown.
    static INT_PTR DoModal(IHtmlMsgBoxVM& viewModel, const wchar_t* page, const Style& style);
};

} // namespace VMK
