#include "WaitUntil.h"

#include <chrono>

namespace test {

namespace {

constexpr std::chrono::seconds kHostPatience{10};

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
