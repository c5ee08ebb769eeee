/*
 * Unpacks the message's signed 16-bit screen coordinates and answers through sim::hitTest.
 */
#include "HitTest.h"

#include <sim/WindowFrame.h>

namespace win32::window {

LRESULT hitTest(const sim::DesktopWindow& window, LPARAM point)
{
    const auto x = static_cast<SHORT>(LOWORD(point));
    const auto y = static_cast<SHORT>(HIWORD(point));
    return sim::hitTest(window, x, y);
}

} // namespace win32::window
