#pragma once
// Which display the brand's program works on when the user has not chosen one: its own
// monitor, and among its own monitors the commercial "TAVO QXM" first.
#include "DisplayId.h"

#include <DisplayInfo.h>

namespace VMK {

// Among the active records (all records when none is active), in ascending id order: the first
// brand monitor whose name contains "TAVO QXM", else the last brand monitor, else the lowest
// id; 0 for no record. An idle monitor never wins over an active one, since every DDC/CI
// request to it would fail.
DWORD preferredBrandDisplay(const DisplayRecordMap& records);

} // namespace VMK
