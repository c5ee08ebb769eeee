#pragma once
// The view model of the confirmation page "dialog_confirm_change.html", which the displays
// plug-in shows after it changed a display mode: the page reads the current display's mode,
// its modes and the refresh rates of its resolution, and may store a width, height and rate of
// its choice. It applies nothing; the box's result decides whether the new mode stays.
#include "vmHtmlMsgBox.h"

#include <IDisplay.h>
#include <IDisplaySettings.h>

namespace VMK {

class SelectDispSetting_Tavo : public vmHtmlMsgBox {
public:
    SelectDispSetting_Tavo(IDisplay* displays, IDisplaySettings* settings);

    // "freq", "res", "display.setting"; false for any other member.
    bool getData(std::wstring member, std::wstring& out) override;
    // "width", "height", "freq" store the decimal value; false for any other member.
    bool setData(std::wstring member, const std::wstring& value) override;
    // "change_setting" "w,h,rate" stores the three (0 for each missing); false for any other.
    bool call(std::wstring member, const std::wstring& arguments, std::wstring& out) override;

private:
    IDisplay* m_displays;          // not owned
    IDisplaySettings* m_settings;  // not owned
    unsigned m_width = 0;          // the page's choice
    unsigned m_height = 0;
    unsigned m_refreshRate = 0;
};

} // namespace VMK
