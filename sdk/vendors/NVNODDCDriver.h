#pragma once
// The NVIDIA driver's display part without DDC/CI: whether a display is part of a clone group.
// (Its colour records come with the NVIDIA display's colour operations.)
#include "NVEnumDriver.h"

class CNVNODDCDriver : public virtual CNVEnumDriver {
public:
    CNVNODDCDriver();

    int GetDriverInfo(sDriverInfo* info) override;
    // Reads the display configuration and finds the path whose targets include the display's
    // id (from its GPU and output): two or more targets are a clone group. A display on no
    // path shows no source and is not cloned. False when NVAPI cannot answer.
    bool GetViewClone(VMKSDK::IDisplay* display, bool* cloned) override;
};
