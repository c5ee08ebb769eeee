#pragma once
// One request and its reply over a message pipe, bounded in time at both ends: the wait for a
// free instance, and the wait for the reply (a server that takes the request and never answers
// is given up on, its read cancelled).
#include <windows.h>

#include <optional>
#include <string>

namespace VMK {

// The reply's size in bytes, or nothing when no instance came, the pipe could not be opened,
// the exchange failed or no reply came within `waitMs`, or the reply did not fit.
std::optional<DWORD> exchangeOnPipe(const std::wstring& pipe, const void* request, DWORD requestSize, void* reply,
                                    DWORD replySize, DWORD waitMs);

} // namespace VMK
