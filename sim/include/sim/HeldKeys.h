#pragma once
// The keys and mouse buttons the user holds down, by virtual-key code (the Win32 numbers:
// 1 the left button, 2 the right, 4 the middle, 0x10 Shift ...). Tests press and release
// them as a user would; a drag of a window by the mouse (Desktop::startMoveSize) holds the
// left button until it ends. Each key also counts its presses, so that a program can tell
// whether a key went down since it last asked.
#include "sim/Machine.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace sim {

class HeldKeys : public Component {
public:
    static constexpr uint32_t kLeftButton = 0x01;

    explicit HeldKeys(Machine&) {}

    // A press of a key already down counts as another press (auto-repeat).
    void press(uint32_t virtualKey);
    void release(uint32_t virtualKey);
    bool isDown(uint32_t virtualKey) const;
    // How often the key went down since the machine started.
    uint64_t presses(uint32_t virtualKey) const;

private:
    struct Key {
        bool down = false;
        uint64_t presses = 0;
    };

    mutable std::mutex mutex_;
    std::map<uint32_t, Key> keys_;
};

} // namespace sim
