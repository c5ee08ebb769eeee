#pragma once
// What the confirmation of a display-mode change needs of the HTML user interface, which
// defines these: the modal HTML message box and the view model of its confirmation page.
#include "IDisplay.h"
#include "IDisplaySettings.h"

#include <windows.h>

#include <memory>

namespace VMK {

// A page's view model as the HTML message box serves it to the page.
class IHtmlMsgBoxVM {
public:
    virtual ~IHtmlMsgBoxVM() = default;
};

// The view model of "dialog_confirm_change.html": through it the page reads the display's
// resolution and refresh rates ("display.setting") and may change the setting.
class SelectDispSetting_Tavo : public IHtmlMsgBoxVM {
public:
    // Made on the main thread with the displays plug-in's interfaces; kept until the dialog ends.
    static std::unique_ptr<SelectDispSetting_Tavo> create(IDisplay& displays, IDisplaySettings& settings);
};

// The modal HTML message box.
class HtmlMessageBox {
public:
    // How the box shows itself.
    struct Style {
        bool caption = true;
        bool systemMenu = true;
        bool topmost = false;
        bool centred = false;  // on its monitor
    };

    // Shows the page of the installation's "ui\html" folder over the view model, modally on the
    // calling (main) thread. 1 when the page confirms; another value when it cancels, closes
    // itself or cannot be shown.
    static INT_PTR DoModal(IHtmlMsgBoxVM& viewModel, const wchar_t* page, const Style& style);
};

} // namespace VMK
