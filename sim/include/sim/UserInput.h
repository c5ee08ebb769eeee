#pragma once
// What the user's hand does, as the desktop hands it on to the program: the pointer moving, a
// mouse button going down or up at a screen point, a key going down or up. Virtual keys and
// scan codes are the Win32 numbers.
#include <cstdint>

namespace sim {

enum class MouseButton { Left, Right };

// The virtual key GetAsyncKeyState knows the button by (VK_LBUTTON, VK_RBUTTON).
constexpr uint32_t virtualKeyOf(MouseButton button) noexcept
{
    return button == MouseButton::Left ? 0x01 : 0x02;
}

struct PointerInput {
    enum class Kind { Move, Press, Release };
    Kind kind = Kind::Move;
    // The button of a press or release.
    MouseButton button = MouseButton::Left;
    // Where the pointer is, in screen pixels.
    int32_t x = 0;
    int32_t y = 0;
    // The window under the point (Desktop::windowFromPoint); 0 for none.
    uint32_t window = 0;
};

struct KeyInput {
    uint32_t virtualKey = 0;
    // The key's scan code in the machine's layout (without the E0 prefix), 0 for none.
    uint8_t scanCode = 0;
    // Sent with the E0 prefix.
    bool extended = false;
    bool down = false;
    // The key was down before this input: a repeated press, or any release.
    bool wasDown = false;
};

} // namespace sim
