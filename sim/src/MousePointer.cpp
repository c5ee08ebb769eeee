#include "sim/MousePointer.h"

namespace sim {

MousePointer::MousePointer(Machine& machine)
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
    std::lock_guard lock(mutex_);
    x_ = x;
    y_ = y;
}

} // namespace sim
