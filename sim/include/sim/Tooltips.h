#pragma once
// The tooltip controls programs create ("tooltips_class32"): each control's tools (the window
// and id a tool belongs to, its rectangle, its text and flags) and whether it is active, as
// tests read them. The platform keeps the records current from the controls' messages.
#include "sim/DesktopWindow.h"
#include "sim/Machine.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct TooltipTool {
    uint64_t window = 0; // handle value of the window the tool belongs to
    uint64_t id = 0;
    Rect rect;
    std::wstring text;
    uint32_t flags = 0; // TTF_* as given
};

struct TooltipControl {
    uint32_t control = 0; // the control window's handle
    bool active = true;
    std::vector<TooltipTool> tools;
};

class Tooltips : public Component {
public:
    explicit Tooltips(Machine&) {}

    std::optional<TooltipControl> control(uint32_t handle) const;
    std::vector<TooltipControl> controls() const;

    // ---- For the platform ----
    void created(uint32_t handle);
    // Adds the tool, replacing one with the same window and id.
    void addTool(uint32_t handle, TooltipTool tool);
    bool removeTool(uint32_t handle, uint64_t window, uint64_t id);
    void setActive(uint32_t handle, bool active);
    void destroyed(uint32_t handle);

private:
    mutable std::mutex mutex_;
    std::map<uint32_t, TooltipControl> controls_;
};

} // namespace sim
