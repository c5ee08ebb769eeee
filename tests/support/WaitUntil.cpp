#include "WaitUntil.h"

#include <chrono>

namespace test {

namespace {

// Far beyond what a loaded host makes a thread wait: two cores shared by three whole test runs
// at once, and a disk whose every flush (the program's log flushes each line) takes its turn
// behind other builds', stretched the product's start past 10 s.
constexpr std::chrono::seconds kHostPatience{60};

} // namespace

bool waitUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    const auto hostStart = std::chrono::steady_clock::now();
    while (!condition()) {
        if (GetTickCount() - start > timeoutMs && std::chrono::steady_clock::now() - hostStart > kHostPatience)
            return false;
        Sleep(5);
    }
    return true;
}

bool waitForObject(HANDLE object, DWORD timeoutMs)
{
    return waitUntil([object] { return WaitForSingleObject(object, 0) == WAIT_OBJECT_0; }, timeoutMs);
}

} // namespace test
