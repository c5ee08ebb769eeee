#pragma once
// Opening a page of the maker's web site in the user's default browser.
#include <string>

namespace VMK {

// Opens `address` with the shell's "open" verb (working folder ".", shown normally) when it is
// an http or https address; anything else is logged and not opened. True when the shell took it.
bool OpenWebLink(const std::wstring& address);

} // namespace VMK
