/*
 * Keeps one drag's start: begin() records it, and update() measures each later cursor point
 * against it, answering a direction only once the window has been seen away from its recorded
 * top-left.
 */
#include "DragTracker.h"

#include <cstdlib>

namespace VMK {

void DragTracker::begin(HWND window, POINT cursor, POINT windowTopLeft)
{
    m_start = cursor;
    m_state = kStarted;
    m_window = window;
    m_windowTopLeft = windowTopLeft;
}

int DragTracker::update(POINT& point, bool atStartAllowed)
{
    const LONG dx = point.x - m_start.x;
    const LONG dy = point.y - m_start.y;
    // With a dead zone of 1, only a point exactly at the start lands here.
    if (std::labs(dx) < kDeadZone && std::labs(dy) < kDeadZone)
        return atStartAllowed ? kAtStart : -1;
    RECT rect{};
    if (IsWindow(m_window) && GetWindowRect(m_window, &rect)) {
        if (rect.left == m_windowTopLeft.x && rect.top == m_windowTopLeft.y) {
            // Once kMoving, a window back at its start position still counts as moving, as does a
            // window that is gone or unreadable.
            if (m_state != kMoving)
                return -1;
        } else {
            m_state = kMoving;
        }
    } else {
        m_state = kMoving;
    }
    // Example: start (100,100), point (110,90): dx 10, dy -10, direction 1, and the point becomes
    // (120,80).
    const int direction = (dx > 0 ? 1 : 0) + (dy > 0 ? 2 : 0);
    point.x += dx * kExtrapolation;
    point.y += dy * kExtrapolation;
    return direction;
}

} // namespace VMK
