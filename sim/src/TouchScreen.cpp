/*
 * Routes simulated touch frames and gestures to the one registered TouchListener. The target
 * window is taken from the first contact or step, through Desktop::windowFromPoint. It also counts
 * open gesture-info handles, which the opened and closed calls raise and lower.
 */
#include "sim/TouchScreen.h"

#include "sim/Desktop.h"

namespace sim {

void TouchScreen::setListener(TouchListener* listener)
{
    std::lock_guard lock(mutex_);
    listener_ = listener;
}

TouchListener* TouchScreen::listener() const
{
    std::lock_guard lock(mutex_);
    return listener_;
}

uint32_t TouchScreen::windowAt(int32_t x, int32_t y) const
{
    return machine_.component<Desktop>().windowFromPoint(x, y);
}

int TouchScreen::openGestureInfos() const
{
    std::lock_guard lock(mutex_);
    return openGestureInfos_;
}

void TouchScreen::gestureInfoOpened()
{
    std::lock_guard lock(mutex_);
    ++openGestureInfos_;
}

void TouchScreen::gestureInfoClosed()
{
    std::lock_guard lock(mutex_);
    --openGestureInfos_;
}

bool TouchScreen::touch(const std::vector<TouchContact>& contacts)
{
    // The listener is fetched under the lock but called without it. Empty input, no listener, or
    // no window at that point each give false.
    TouchListener* target = listener();
    if (contacts.empty() || !target)
        return false;
    const uint32_t window = windowAt(contacts.front().x, contacts.front().y);
    return window != 0 && target->touchFrame(window, contacts);
}

bool TouchScreen::gesture(const std::vector<GestureStep>& steps)
{
    TouchListener* target = listener();
    if (steps.empty() || !target)
        return false;
    const uint32_t window = windowAt(steps.front().x, steps.front().y);
    return window != 0 && target->gesture(window, steps);
}

} // namespace sim
