#pragma once
// Waiting for something another thread of the machine does, in machine time.
#include <windows.h>

#include <functional>

namespace test {

// Sleeps in machine time while the condition is false; true once it holds. It gives up once
// `timeoutMs` of machine time and a minute of the host's own time have both passed
// (sim::Clock::waitPatiently). So a wait that must not come true is no waitUntil: sleep the
// machine time it is given, then look.
bool waitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 20000);
// Waits until `object` is signalled, with the same patience; true once it was.
bool waitForObject(HANDLE object, DWORD timeoutMs = 20000);

} // namespace test
