/*
 * Keeps the latest pixels drawn for each window, keyed by handle, under one mutex. draw finds or
 * creates a window's surface, resizes it keeping the overlapping top-left pixels, lets the
 * callback paint it and stamps the time; surface hands out a copy and forget drops the window.
 */
#include "sim/WindowSurfaces.h"

#include <algorithm>

namespace sim {
namespace {

void resize(WindowSurface& surface, int32_t width, int32_t height)
{
    if (surface.width == width && surface.height == height)
        return;
    // New area is zero and rows are copied with the old and new widths as strides: going from 4x3
    // to 2x5 keeps the left two columns of all three rows and leaves rows 3 and 4 zero.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    const int32_t keptWidth = std::min(width, surface.width);
    const int32_t keptHeight = std::min(height, surface.height);
    for (int32_t row = 0; row < keptHeight; ++row) {
        const auto from = surface.pixels.begin() + static_cast<std::ptrdiff_t>(row) * surface.width;
        std::copy(from, from + keptWidth, pixels.begin() + static_cast<std::ptrdiff_t>(row) * width);
    }
    surface.pixels = std::move(pixels);
    surface.width = width;
    surface.height = height;
}

} // namespace

void WindowSurfaces::draw(uint32_t window, int32_t width, int32_t height, uint64_t timeMs,
                          const std::function<void(WindowSurface&)>& draw)
{
    std::lock_guard lock(mutex_);
    WindowSurface& surface = surfaces_[window];
    surface.window = window;
    // Negative sizes become 0; an unchanged size keeps the previous frame, which the callback
    // paints over while the lock is held.
    resize(surface, std::max(width, 0), std::max(height, 0));
    draw(surface);
    surface.timeMs = timeMs;
}

std::optional<WindowSurface> WindowSurfaces::surface(uint32_t window) const
{
    std::lock_guard lock(mutex_);
    const auto found = surfaces_.find(window);
    if (found == surfaces_.end())
        return std::nullopt;
    return found->second;
}

void WindowSurfaces::forget(uint32_t window)
{
    std::lock_guard lock(mutex_);
    surfaces_.erase(window);
}

} // namespace sim
