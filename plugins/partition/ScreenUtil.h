#pragma once
// A monitor's name as the partition menus and the display page show it: its EDID name and
// serial, with its screen number in front when there are several screens.
#include <DisplayInfo.h>

#include <windows.h>

#include <string>

namespace VMK {

class IDisplay;

class ScreenUtil {
public:
    static constexpr size_t kMaxNameLength = 300;

    explicit ScreenUtil(IDisplay* displays) : m_displays(displays) {}
    virtual ~ScreenUtil() = default;

    // The active display's name; empty for an unknown or inactive display.
    void displayName(DWORD display, std::wstring& name);
    // "<screen> - <label>" with two or more screens, else the label.
    virtual void formatDisplayName(const DisplayInfo& record, std::wstring& name);
    // "Generic Display" without an EDID name, the name without a serial, else "name(serial)".
    virtual std::wstring displayLabel(const DisplayInfo& record);

private:
    IDisplay* m_displays; // plug-in 3; not owned
};

} // namespace VMK
