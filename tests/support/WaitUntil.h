#pragma once
// Waiting for something another thread of the machine does, in machine time.
#include <windows.h>

#include <functional>

namespace test {

// Sleeps in machine time while the condition is false; true once it holds. It gives up once
// `timeoutMs` of machine time and a minute of the host's own time have both passed
// (sim::Clock::waitPatiently). So a wait that must not come true is no waitUntil: sleep the
// machine time it is given, then look. A condition that is costly to look at (one that starts a
// process, say) looks less often: every `pollMs` of machine time instead of every 5 ms, so that
// a loaded host does not take its time to look while the machine waits for the next look.
bool waitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 20000, DWORD pollMs = 5);
// Waits until `object` is signalled, with the same patience; true once it was.
bool waitForObject(HANDLE object, DWORD timeoutMs = 20000);

} // namespace test
