/*
 * Keeps the windows registered as drop targets and replays a drag along a path of points, calling
 * the receivers' enter, over, leave and drop in the order a real drag would. targetAt asks the
 * Desktop for the window under a point and climbs its parents to the nearest registered one. drag
 * keeps that window as the current target from one point to the next. App tiles, kept by model id,
 * and the drag-images flag share the same mutex but play no part in drag.
 */
#include "sim/DragAndDrop.h"

#include "sim/Desktop.h"

namespace sim {
namespace {

// DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK: what Explorer offers for its items.
constexpr uint32_t kOfferedEffects = 1 | 2 | 4;

} // namespace

DragAndDrop::DragAndDrop(Machine& machine) : machine_(machine) {}

// Returns false and keeps the earlier receiver when the window is already registered, since
// emplace does not overwrite.
bool DragAndDrop::registerTarget(uint64_t window, std::shared_ptr<DropReceiver> receiver)
{
    std::lock_guard guard(mutex_);
    return targets_.emplace(window, std::move(receiver)).second;
}

bool DragAndDrop::revokeTarget(uint64_t window)
{
    std::lock_guard guard(mutex_);
    return targets_.erase(window) > 0;
}

bool DragAndDrop::isRegistered(uint64_t window) const
{
    std::lock_guard guard(mutex_);
    return targets_.count(window) > 0;
}

std::shared_ptr<DropReceiver> DragAndDrop::receiver(uint64_t window) const
{
    std::lock_guard guard(mutex_);
    const auto found = targets_.find(window);
    return found == targets_.end() ? nullptr : found->second;
}

// A child of a registered window resolves to that window. The walk ends with 0 at the top, or at a
// window the Desktop cannot describe.
uint64_t DragAndDrop::targetAt(DragPoint point) const
{
    const Desktop& desktop = machine_.component<Desktop>();
    uint32_t window = desktop.windowFromPoint(point.x, point.y);
    while (window != 0) {
        if (isRegistered(window))
            return window;
        const std::optional<DesktopWindow> described = desktop.window(window);
        window = described ? described->parent : 0;
    }
    return 0;
}

DragOutcome DragAndDrop::drag(const std::vector<DraggedItem>& items, const std::vector<DragPoint>& path, bool release)
{
    DragOutcome outcome;
    if (path.empty())
        return outcome;
    uint64_t current = 0;
    uint32_t effect = 0;
    for (const DragPoint& point : path) {
        const uint64_t under = targetAt(point);
        // Example: points over A, then A, then nothing give enter and over on A, then over on A,
        // then leave on A. Target and effect both end as 0.
        if (under != current) {
            if (const auto left = receiver(current))
                left->leave();
            current = under;
            const auto entered = receiver(current);
            effect = entered ? entered->enter(items, point, kOfferedEffects) : 0;
        }
        // DoDragDrop follows every DragEnter with a DragOver at the same point.
        if (const auto target = receiver(current))
            effect = target->over(point, kOfferedEffects);
    }
    outcome.target = current;
    outcome.effect = effect;
    const auto target = receiver(current);
    if (!target)
        return outcome;
    // An unreleased drag, or one the target refused with effect 0, ends with leave rather than
    // drop.
    if (!release || effect == 0) {
        target->leave();
        return outcome;
    }
    outcome.effect = target->drop(items, path.back(), kOfferedEffects);
    outcome.dropped = true;
    return outcome;
}

void DragAndDrop::addTile(AppTile tile)
{
    std::lock_guard guard(mutex_);
    tiles_[tile.modelId] = tile;
}

std::optional<AppTile> DragAndDrop::tile(const std::wstring& modelId) const
{
    std::lock_guard guard(mutex_);
    const auto found = tiles_.find(modelId);
    if (found == tiles_.end())
        return std::nullopt;
    return found->second;
}

void DragAndDrop::setDragImagesAvailable(bool available)
{
    std::lock_guard guard(mutex_);
    dragImages_ = available;
}

bool DragAndDrop::dragImagesAvailable() const
{
    std::lock_guard guard(mutex_);
    return dragImages_;
}

} // namespace sim
