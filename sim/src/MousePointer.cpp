#include "sim/MousePointer.h"

#include "sim/Desktop.h"
#include "sim/HeldKeys.h"

namespace sim {

MousePointer::MousePointer(Machine& machine) : machine_(machine)
{
    const pugi::xml_node pointer = machine.description().child("pointer");
    x_ = pointer.attribute("x").as_int(0);
    y_ = pointer.attribute("y").as_int(0);
}

std::pair<int, int> MousePointer::position() const
{
    std::lock_guard lock(mutex_);
    return {x_, y_};
}

void MousePointer::moveTo(int x, int y)
{
    {
        std::lock_guard lock(mutex_);
        if (x_ == x && y_ == y)
            return;
        x_ = x;
        y_ = y;
    }
    // Handed on without the lock: a window that gets the move may ask where the pointer is.
    machine_.component<Desktop>().pointerMoved(x, y);
}

void MousePointer::press(MouseButton button, int x, int y)
{
    moveTo(x, y);
    machine_.component<HeldKeys>().press(virtualKeyOf(button));
    machine_.component<Desktop>().buttonPressed(button, x, y);
}

void MousePointer::release(MouseButton button, int x, int y)
{
    moveTo(x, y);
    machine_.component<HeldKeys>().release(virtualKeyOf(button));
    machine_.component<Desktop>().buttonReleased(button, x, y);
}

uint64_t MousePointer::cursor() const
{
    std::lock_guard lock(mutex_);
    return cursor_;
}

uint64_t MousePointer::setCursor(uint64_t cursor)
{
    std::lock_guard lock(mutex_);
    const uint64_t previous = cursor_;
    cursor_ = cursor;
    return previous;
}

} // namespace sim
