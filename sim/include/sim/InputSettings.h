#pragma once
// The user's mouse settings as Windows keeps them: the pointer speed (1 to 20, SPI_GETMOUSESPEED),
// the lines one notch of the wheel scrolls (SPI_GETWHEELSCROLLLINES) and the double-click time in
// milliseconds (GetDoubleClickTime). Read from <input mouse-speed="10" wheel-lines="3"
// double-click-ms="500"/> (Windows' defaults when absent); programs change them through the
// Win32 calls, tests read and set them here.
#include "sim/Machine.h"

#include <atomic>
#include <cstdint>

namespace sim {

class InputSettings : public Component {
public:
    explicit InputSettings(Machine& machine);

    uint32_t mouseSpeed() const noexcept { return mouseSpeed_.load(); }
    void setMouseSpeed(uint32_t speed) noexcept { mouseSpeed_.store(speed); }
    uint32_t wheelLines() const noexcept { return wheelLines_.load(); }
    void setWheelLines(uint32_t lines) noexcept { wheelLines_.store(lines); }
    uint32_t doubleClickMs() const noexcept { return doubleClickMs_.load(); }
    void setDoubleClickMs(uint32_t milliseconds) noexcept { doubleClickMs_.store(milliseconds); }

private:
    std::atomic<uint32_t> mouseSpeed_;
    std::atomic<uint32_t> wheelLines_;
    std::atomic<uint32_t> doubleClickMs_;
};

} // namespace sim
