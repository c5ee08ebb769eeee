#pragma once
// What the program's ordinary windows show: the pixels their painting drew (BeginPaint and
// GetDC device contexts, GDI and GDI+ alike), one surface of the client size per window, with
// the machine time of the last drawing. Layered windows drawn by UpdateLayeredWindow are kept
// by sim::LayeredWindows instead.
#include "sim/Machine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace sim {

struct WindowSurface {
    uint32_t window = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Premultiplied 0xAARRGGBB, rows from the top; 0 where nothing was drawn yet.
    std::vector<uint32_t> pixels;
    // Machine time (the tick count) of the last drawing.
    uint64_t timeMs = 0;

    // The pixel at (x, y); 0 outside the surface.
    uint32_t pixel(int32_t x, int32_t y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
    }
};

class WindowSurfaces : public Component {
public:
    explicit WindowSurfaces(Machine&) {}

    // Runs `draw` on the window's surface, first sized to width x height (what was drawn keeps
    // its place; new area is 0), and stamps the time. Drawing runs under the surfaces' lock.
    void draw(uint32_t window, int32_t width, int32_t height, uint64_t timeMs,
              const std::function<void(WindowSurface&)>& draw);
    std::optional<WindowSurface> surface(uint32_t window) const;
    // The window is gone: its surface goes with it.
    void forget(uint32_t window);

private:
    mutable std::mutex mutex_;
    std::map<uint32_t, WindowSurface> surfaces_;
};

} // namespace sim
