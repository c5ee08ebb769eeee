#pragma once
// Which addresses the program hands to the browser.
#include <string_view>

namespace VMK {

// True for an "http://" or "https://" address (scheme in any case) with a host. Anything else
// (a file, a program, another protocol's handler) is never opened by the program's links.
bool IsWebAddress(std::wstring_view address);

} // namespace VMK
