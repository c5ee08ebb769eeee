#include "MapLock.h"

namespace VMK {

MapLock::~MapLock()
{
    if (initState_ == kReady) {
        DeleteCriticalSection(&section_);
    }
}

void MapLock::lock()
{
    ensureInitialised();
    EnterCriticalSection(&section_);
}

void MapLock::unlock()
{
    LeaveCriticalSection(&section_);
}

void MapLock::ensureInitialised()
{
    if (InterlockedCompareExchange(&initState_, kReady, kReady) == kReady) {
        return;
    }
    if (InterlockedCompareExchange(&initState_, kInitialising, kUninitialised) == kUninitialised) {
        InitializeCriticalSection(&section_);
        InterlockedExchange(&initState_, kReady);
        return;
    }
    while (InterlockedCompareExchange(&initState_, kReady, kReady) != kReady) {
        Sleep(0);
    }
}

} // namespace VMK
