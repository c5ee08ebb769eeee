#include "sim/LayeredWindows.h"

namespace sim {

void LayeredWindows::record(LayeredLook look)
{
    std::lock_guard lock(mutex_);
    looks_.push_back(std::move(look));
}

std::vector<LayeredLook> LayeredWindows::looks() const
{
    std::lock_guard lock(mutex_);
    return looks_;
}

std::vector<LayeredLook> LayeredWindows::looksOf(uint32_t window) const
{
    std::lock_guard lock(mutex_);
    std::vector<LayeredLook> found;
    for (const LayeredLook& look : looks_)
        if (look.window == window)
            found.push_back(look);
    return found;
}

std::optional<LayeredLook> LayeredWindows::lastPicture(uint32_t window) const
{
    std::lock_guard lock(mutex_);
    for (auto look = looks_.rbegin(); look != looks_.rend(); ++look)
        if (look->window == window && look->kind == LayeredLook::Kind::Picture)
            return *look;
    return std::nullopt;
}

size_t LayeredWindows::pictureCount(uint32_t window) const
{
    std::lock_guard lock(mutex_);
    size_t count = 0;
    for (const LayeredLook& look : looks_)
        count += look.window == window && look.kind == LayeredLook::Kind::Picture ? 1 : 0;
    return count;
}

bool LayeredWindows::hasAttributes(uint32_t window) const
{
    std::lock_guard lock(mutex_);
    for (const LayeredLook& look : looks_)
        if (look.window == window && look.kind == LayeredLook::Kind::Attributes)
            return true;
    return false;
}

} // namespace sim
