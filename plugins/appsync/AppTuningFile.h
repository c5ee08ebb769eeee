#pragma once
// "apptuning.cfg", the read-only list of applications installed with the program: header
// {12, 1812, n} and n records {int32 size, int32 id, int32 nopoll, UTF-16LE action[300],
// key[300], display name[300]}.
#include "AppTuningRecord.h"

#include <cstdint>
#include <vector>

namespace VMK {

static_assert(3 * 4 + 3 * 2 * kAppTuningTextLength == kAppTuningRecordSize);

// The records of a file whose header adds up to its length with records of 1812 bytes; false,
// and no records, for any other file.
bool ParseAppTuningFile(const std::vector<uint8_t>& bytes, std::vector<AppTuningRecord>& records);

} // namespace VMK
