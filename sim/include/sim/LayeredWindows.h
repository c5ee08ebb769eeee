#pragma once
// What layered windows show: every picture a program gave a layered window (its place and size,
// the pixels, the blending) and every change of its transparency, in the order made, with the
// machine time. The desktop keeps the windows themselves; tests read here what they showed.
#include "sim/DesktopWindow.h"
#include "sim/Machine.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace sim {

struct LayeredLook {
    enum class Kind {
        Picture,    // UpdateLayeredWindow: a place, a size and pixels
        Attributes, // SetLayeredWindowAttributes: a colour key and constant alpha
    };
    Kind kind = Kind::Picture;
    uint32_t window = 0;
    // Machine time (the tick count) of the call.
    uint64_t timeMs = 0;
    // The window's rectangle after the call.
    Rect rect;
    // A picture's pixels, premultiplied 0xAARRGGBB, rows from the top, rect's size; empty when
    // the call kept the window's pixels (no source given) or set attributes.
    std::vector<uint32_t> pixels;
    // 0x00BBGGRR, as the program gave it.
    uint32_t colorKey = 0;
    uint8_t constantAlpha = 255;
    // Per-pixel alpha (a picture's AC_SRC_ALPHA).
    bool pixelAlpha = false;
    // The call's flags (ULW_* or LWA_*).
    uint32_t flags = 0;

    // The pixel at (x, y) of a picture; 0 outside it.
    uint32_t pixel(int32_t x, int32_t y) const
    {
        if (x < 0 || y < 0 || x >= rect.width() || y >= rect.height() || pixels.empty())
            return 0;
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(rect.width()) + static_cast<size_t>(x)];
    }
};

class LayeredWindows : public Component {
public:
    explicit LayeredWindows(Machine&) {}

    void record(LayeredLook look);
    // Every look in the order given.
    std::vector<LayeredLook> looks() const;
    std::vector<LayeredLook> looksOf(uint32_t window) const;
    // The last picture given to the window.
    std::optional<LayeredLook> lastPicture(uint32_t window) const;
    // How many pictures the window was given, without copying them (to wait for the next one).
    size_t pictureCount(uint32_t window) const;
    // Whether SetLayeredWindowAttributes was called for the window.
    bool hasAttributes(uint32_t window) const;

private:
    mutable std::mutex mutex_;
    std::vector<LayeredLook> looks_;
};

} // namespace sim
