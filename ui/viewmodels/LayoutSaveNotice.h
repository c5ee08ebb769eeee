#pragma once
// What the partition page tells of the person's latest change of the partition's settings, by
// what became of it and the reason the system gave.
#include <SaveAnswer.h>

#include <string>

namespace VMK {

// Empty for a change that was written (nothing waits any more).
std::wstring layoutSaveNotice(const SaveAnswer& answer);

} // namespace VMK
