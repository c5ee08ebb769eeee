#pragma once
// Dragging shell items onto windows. A program registers a window as a drop target (OLE's
// RegisterDragDrop); the platform hands the machine a receiver for it. A test scripts the
// user's drag: shell items (files of the disk, shortcuts, Start-menu tiles of packaged
// applications, items without an id list) carried along screen points, over whatever window
// lies under each point. Entering a registered window (or a child of one) calls its receiver's
// enter, every further point its over, leaving it its leave; releasing the button drops on the
// window under the last point, but only when its last answer was not "no drop", as DoDragDrop
// does. The machine also knows the Start menu's tiles (model id, display name, icon colour) and
// whether the shell's drag-image service can be created.
#include "sim/Machine.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct DraggedItem {
    // A file path, or a packaged application's model id for a tile; empty: an item without an
    // id list.
    std::wstring parsingName;
    std::wstring displayName; // what the shell shows for the item
};

struct AppTile {
    std::wstring modelId;     // "Publisher.App_hash!App"
    std::wstring displayName;
    uint32_t colour = 0;      // 0xAARRGGBB of the tile's icon
};

struct DragPoint {
    int32_t x = 0;
    int32_t y = 0;
};

// One registered window's drop target, as the platform offers it. Effects are DROPEFFECT_*.
class DropReceiver {
public:
    virtual ~DropReceiver() = default;
    virtual uint32_t enter(const std::vector<DraggedItem>& items, DragPoint point, uint32_t allowed) = 0;
    virtual uint32_t over(DragPoint point, uint32_t allowed) = 0;
    virtual void leave() = 0;
    virtual uint32_t drop(const std::vector<DraggedItem>& items, DragPoint point, uint32_t allowed) = 0;
};

struct DragOutcome {
    bool dropped = false;     // Drop was called
    uint32_t effect = 0;      // the last answer of the window under the last point (0: none)
    uint64_t target = 0;      // the registered window under the last point, 0 for none
};

class DragAndDrop : public Component {
public:
    explicit DragAndDrop(Machine& machine);

    // For the platform: false when the window is registered already.
    bool registerTarget(uint64_t window, std::shared_ptr<DropReceiver> receiver);
    bool revokeTarget(uint64_t window);
    bool isRegistered(uint64_t window) const;

    // For tests: the user drags `items` through `path` and releases over the last point (or
    // presses Escape there when `release` is false). Every effect is offered (copy, move, link).
    DragOutcome drag(const std::vector<DraggedItem>& items, const std::vector<DragPoint>& path, bool release = true);

    void addTile(AppTile tile);
    std::optional<AppTile> tile(const std::wstring& modelId) const;
    // For tests: whether CLSID_DragDropHelper can be created (it can unless said).
    void setDragImagesAvailable(bool available);
    bool dragImagesAvailable() const;

private:
    // The registered window at or above the window under the point; 0 for none.
    uint64_t targetAt(DragPoint point) const;
    std::shared_ptr<DropReceiver> receiver(uint64_t window) const;

    Machine& machine_;
    mutable std::mutex mutex_;
    std::map<uint64_t, std::shared_ptr<DropReceiver>> targets_;
    std::map<std::wstring, AppTile> tiles_;
    bool dragImages_ = true;
};

} // namespace sim
