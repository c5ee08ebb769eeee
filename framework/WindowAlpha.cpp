/*
 * Clamps the alpha into 0 to 255, sets or clears the layered style to match, then applies that
 * alpha and repaints the window.
 */
#include "WindowAlpha.h"

namespace VMK {

void SetWindowAlpha(HWND window, int alpha)
{
    // For example, -20 becomes 0 and 300 becomes 255.
    const BYTE value = static_cast<BYTE>(alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha));
    const LONG style = GetWindowLongW(window, GWL_EXSTYLE);
    SetWindowLongW(window, GWL_EXSTYLE, value < 255 ? (style | WS_EX_LAYERED) : (style & ~WS_EX_LAYERED));
    SetLayeredWindowAttributes(window, 0, value, LWA_ALPHA);
    UpdateWindow(window);
}

} // namespace VMK
