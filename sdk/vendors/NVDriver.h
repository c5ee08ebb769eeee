#pragma once
// The NVIDIA driver with both parts, DDC/CI and colour, over one enumeration.
#include "NVDDCDriver.h"
#include "NVNODDCDriver.h"

class CNVDriver : public CNVNODDCDriver, public CNVDDCDriver {
public:
    CNVDriver();

    int GetDriverInfo(sDriverInfo* info) override;
};
