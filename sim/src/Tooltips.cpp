/*
 * Tracks tooltip controls by handle under one mutex; each control has an active flag and a list of
 * tools, and lookups return copies. created and destroyed mark the start and end of a control's
 * life, and each tool is identified by its window and id together.
 */
#include "sim/Tooltips.h"

#include <algorithm>

namespace sim {

std::optional<TooltipControl> Tooltips::control(uint32_t handle) const
{
    std::lock_guard lock(mutex_);
    const auto found = controls_.find(handle);
    if (found == controls_.end())
        return std::nullopt;
    return found->second;
}

std::vector<TooltipControl> Tooltips::controls() const
{
    std::lock_guard lock(mutex_);
    std::vector<TooltipControl> all;
    for (const auto& [handle, control] : controls_)
        all.push_back(control);
    return all;
}

void Tooltips::created(uint32_t handle)
{
    std::lock_guard lock(mutex_);
    // Creating a handle again resets it to active with no tools.
    controls_[handle] = TooltipControl{handle, true, {}};
}

void Tooltips::addTool(uint32_t handle, TooltipTool tool)
{
    std::lock_guard lock(mutex_);
    // operator[] makes an entry for a handle that was never passed to created, so control is set
    // to the handle here.
    auto& tools = controls_[handle].tools;
    controls_[handle].control = handle;
    const auto same = std::find_if(tools.begin(), tools.end(), [&](const TooltipTool& existing) {
        return existing.window == tool.window && existing.id == tool.id;
    });
    if (same != tools.end())
        *same = std::move(tool);
    else
        tools.push_back(std::move(tool));
}

bool Tooltips::removeTool(uint32_t handle, uint64_t window, uint64_t id)
{
    std::lock_guard lock(mutex_);
    const auto found = controls_.find(handle);
    if (found == controls_.end())
        return false;
    // Returns true when at least one tool with this window and id was removed; an unknown handle
    // gives false.
    return std::erase_if(found->second.tools, [&](const TooltipTool& tool) {
               return tool.window == window && tool.id == id;
           }) > 0;
}

void Tooltips::setActive(uint32_t handle, bool active)
{
    std::lock_guard lock(mutex_);
    const auto found = controls_.find(handle);
    if (found != controls_.end())
        found->second.active = active;
}

void Tooltips::destroyed(uint32_t handle)
{
    std::lock_guard lock(mutex_);
    controls_.erase(handle);
}

} // namespace sim
