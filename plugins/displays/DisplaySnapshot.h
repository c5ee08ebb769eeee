#pragma once
// One enumeration's outcome: a record per display and the EDIDs of those that have one, both
// keyed by display id.
#include "DisplayId.h"
#include "EdidDecoder.h"

#include <DisplayInfo.h>

#include <map>
#include <string>

namespace VMK {

// Display id -> 128-byte EDID base block.
using EdidMap = std::map<DWORD, EdidBlock>;

struct DisplaySnapshot {
    DisplayRecordMap records;
    EdidMap edids;
    // Display id -> the device instance id ("DISPLAY\<model>\<instance>") whose EDID the record
    // was described from.
    std::map<DWORD, std::wstring> instances;
};

} // namespace VMK
