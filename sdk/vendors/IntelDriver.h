#pragma once
// The Intel CUI driver with both parts, colour and DDC/CI, over one enumeration.
#include "IntelDDCDriver.h"
#include "IntelNODDCDriver.h"

class CIntelDriver : public CIntelNODDCDriver, public CIntelDDCDriver {
public:
    CIntelDriver();

    int GetDriverInfo(sDriverInfo* info) override;
};
