#pragma once
// Waiting for something another thread of the machine does, in machine time.
#include <windows.h>

#include <functional>

namespace test {

// Sleeps in machine time while the condition is false; true once it holds, false when it still
// does not after `timeoutMs`.
bool waitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 20000);

} // namespace test
