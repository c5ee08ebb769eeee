// SetCursor and GetCursor: the machine's pointer shows one cursor at a time, whichever window set
// it last, and tests read it back from the machine.
#include <windows.h>

#include <sim/MousePointer.h>

namespace {

sim::MousePointer& pointer()
{
    return sim::Machine::current().component<sim::MousePointer>();
}

HCURSOR toCursor(uint64_t value)
{
    return reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(value));
}

} // namespace

HCURSOR WINAPI SetCursor(HCURSOR cursor)
{
    return toCursor(pointer().setCursor(reinterpret_cast<uintptr_t>(cursor)));
}

HCURSOR WINAPI GetCursor()
{
    return toCursor(pointer().cursor());
}
