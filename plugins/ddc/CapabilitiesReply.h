#pragma once
#include <windows.h>

#include <string>

namespace VMK {

// The text of a capabilities reply as the monitor sent it: `reportedLength` bytes at most, up to
// the first zero byte within them. A reply need not carry a terminating zero, so nothing beyond
// the reported length is ever read. MCCS capabilities are ASCII; each byte becomes one character,
// so any other byte survives unchanged whatever the locale.
std::wstring capabilitiesReplyText(const BYTE* reply, DWORD reportedLength);

} // namespace VMK
