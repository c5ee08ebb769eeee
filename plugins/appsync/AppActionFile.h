#pragma once
// The action file of one context ("<folder><context>_appsyncAction.cfg"): header {12, 1204, n}
// and n records {int32 1204, UTF-16LE text[300], UTF-16LE key[300]}.
#include "AppActionRecord.h"

#include <cstdint>
#include <list>
#include <vector>

namespace VMK {

static_assert(4 + 2 * 2 * kAppActionTextLength == kAppActionRecordSize);

// The records of a file whose header adds up to its length with records of 1204 bytes; false,
// and no records, for any other file.
bool ParseAppActionFile(const std::vector<uint8_t>& bytes, std::list<AppActionRecord>& records);
std::vector<uint8_t> FormatAppActionFile(const std::list<AppActionRecord>& records);

} // namespace VMK
