#pragma once
// The control-library driver with both parts, DDC/CI and colour, over one enumeration.
#include "IntelControlDDCDriver.h"
#include "IntelControlNODDCDriver.h"

class CIntelControlDriver : public CIntelControlNODDCDriver, public CIntelControlDDCDriver {
public:
    CIntelControlDriver();
};
