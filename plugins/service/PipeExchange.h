#pragma once
// One request and its reply over a message pipe of the companion service, bounded in time at
// both ends: the wait for a free instance, and the wait for the reply (a server that takes the
// request and never answers is given up on, its read cancelled). The pipe is opened for
// identification only, so that its server cannot act as the user, and nothing is written before
// its server has been found to be the service (PipeServerCheck.h).
#include <windows.h>

#include <optional>
#include <string>

namespace VMK {

// The reply's size in bytes, or nothing when no instance came, the pipe could not be opened, its
// server is not the service named `serviceName`, the exchange failed or no reply came within
// `waitMs`, or the reply did not fit.
std::optional<DWORD> exchangeOnPipe(const std::wstring& pipe, const std::wstring& serviceName, const void* request,
                                    DWORD requestSize, void* reply, DWORD replySize, DWORD waitMs);

} // namespace VMK
