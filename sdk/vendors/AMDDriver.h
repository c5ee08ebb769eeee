#pragma once
// The AMD driver with both parts, DDC/CI and colour, over one enumeration.
#include "AMDDDCDriver.h"
#include "AMDNODDCDriver.h"

class CAMDDriver : public CAMDNODDCDriver, public CAMDDDCDriver {
public:
    CAMDDriver();

    int GetDriverInfo(sDriverInfo* info) override;
};
