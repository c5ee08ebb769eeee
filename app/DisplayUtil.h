#pragma once
// Display names as the menus show them, made on the caller's stack over the displays plug-in.
#include <DisplayInfo.h>
#include <IDisplay.h>

#include <string>

namespace VMK {

class DisplayUtil {
public:
    // Without the displays plug-in only formatName answers.
    explicit DisplayUtil(IDisplay* displays = nullptr) : m_displays(displays) {}
    virtual ~DisplayUtil() = default;

    // Empty unless the display is known and active; its formatted name alone with one active
    // display, else "<position> - <name>".
    std::wstring getDisplayName(DWORD display);
    // The same, through `name`.
    void displayName(DWORD display, std::wstring& name) { name = getDisplayName(display); }
    // The name of one monitor: the EDID name, or "Generic Display" without one.
    virtual std::wstring formatName(const DisplayInfo& record);

private:
    IDisplay* m_displays; // not owned
};

} // namespace VMK
