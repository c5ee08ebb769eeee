#pragma once
// How the pages say why a change of the person's settings was not kept: the reason that ends the
// page's line "<setting> was not changed: <reason>".
#include <SaveAnswer.h>

#include <string>

namespace VMK {

// "the settings could not be stored." for a refused write, or what the system's error names
// more closely (a full disk, a change Windows does not allow).
std::wstring NotStoredReason(const SaveAnswer& answer);

} // namespace VMK
