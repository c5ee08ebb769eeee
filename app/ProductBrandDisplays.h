#pragma once
// The monitors as the tray menu and the hidden window's commands see them, read from the
// process's product (its displays and DDC/CI plug-ins) each time they are asked. The program
// gives one to its application object. Main thread.
#include "IBrandDisplays.h"

namespace VMK {

class ProductBrandDisplays : public IBrandDisplays {
public:
    TrayMenuFacts trayMenuFacts() override;
    std::list<DisplayInfo> activeDisplays() override;
    bool setColourMode(int display, DWORD value) override;
};

} // namespace VMK
