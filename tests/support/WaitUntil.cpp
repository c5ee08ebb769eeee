#include "WaitUntil.h"

#include <sim/Machine.h>

namespace test {

bool waitUntil(const std::function<bool()>& condition, DWORD timeoutMs, DWORD pollMs)
{
    return sim::Machine::current().clock().waitPatiently(condition, [pollMs] { Sleep(pollMs); }, timeoutMs);
}

bool waitForObject(HANDLE object, DWORD timeoutMs)
{
    return waitUntil([object] { return WaitForSingleObject(object, 0) == WAIT_OBJECT_0; }, timeoutMs);
}

} // namespace test
