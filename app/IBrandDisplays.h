#pragma once
// What the tray menu and the hidden window's commands need of the monitors: the brand's
// monitors as the menu shows them, the active displays' records for the support address, and
// the colour-mode write. The displays and DDC/CI plug-ins know these; an implementation over
// them is given to the application. Without one the program behaves as it does when those
// plug-ins are absent: no brand monitors, no displays, no colour-mode writes.
#include <DisplayInfo.h>

#include <windows.h>

#include <list>
#include <optional>
#include <string>
#include <vector>

namespace VMK {

// One active brand display whose DDC/CI capabilities offer the colour mode (VCP 0xDC).
struct ColourModeDisplay {
    int index = 0;                      // 1-based among the active displays
    std::wstring name;                  // as the menus name displays
    bool commercial = false;            // a commercial model: the commercial family of modes
    bool hdrOn = false;                 // HDR is on: no colour modes offered
    bool mobaSupported = false;         // the gaming model offers MOBA
    std::optional<DWORD> currentMode;   // VCP 0xDC in the DDC/CI cache, when known
};

struct TrayMenuFacts {
    int brandMonitorCount = 0;          // active brand monitors
    bool currentIsCommercial = false;   // the current display is a commercial brand monitor
    bool anyMonitorCommercial = false;  // one of the monitors is a commercial brand monitor
    std::wstring rememberedModelName;   // the brand model name the display naming remembered
    std::vector<ColourModeDisplay> colourModeDisplays; // in display order
};

class IBrandDisplays {
public:
    virtual ~IBrandDisplays() = default;
    // Called on the main thread each time the tray menu is built.
    virtual TrayMenuFacts trayMenuFacts() = 0;
    // The active displays' records, in display order.
    virtual std::list<DisplayInfo> activeDisplays() = 0;
    // Writes VCP 0xDC of a display (0 the current one, else the n-th active display) and waits
    // for the write; false when it could not be done or the display does not take colour modes
    // from the program (ColourModesOpen).
    virtual bool setColourMode(int display, DWORD value) = 0;
};

} // namespace VMK
