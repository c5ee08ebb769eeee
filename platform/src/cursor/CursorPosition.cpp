// GetCursorPos and SetCursorPos over the machine's mouse pointer.
#include <windows.h>

#include <sim/MousePointer.h>

// A null point fails with ERROR_NOACCESS before the machine's pointer is read, and nothing is
// written.
BOOL WINAPI GetCursorPos(LPPOINT point)
{
    if (!point) {
        SetLastError(ERROR_NOACCESS);
        return FALSE;
    }
    const auto [x, y] = sim::Machine::current().component<sim::MousePointer>().position();
    point->x = x;
    point->y = y;
    return TRUE;
}

BOOL WINAPI SetCursorPos(int x, int y)
{
    // Success is reported whatever moveTo does with the coordinates.
    sim::Machine::current().component<sim::MousePointer>().moveTo(x, y);
    return TRUE;
}
