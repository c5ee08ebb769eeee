#pragma once
// A window as the simulated desktop knows it: the program's own windows and the windows of the
// simulated programs alike. The desktop keeps what every process can see of a window (class,
// title, styles, place, relations, visibility); what only the owning process knows (window
// procedure, extra bytes) stays with the platform layer.
#include "sim/ResourceFile.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sim {

// A rectangle in screen pixels, right and bottom exclusive, as Windows keeps it.
struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    int32_t width() const noexcept { return right - left; }
    int32_t height() const noexcept { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

// A width and height in pixels.
struct Size {
    int32_t width = 0, height = 0;
};

enum class ShowState { Normal, Minimized, Maximized };

// What a window is made from.
struct WindowDescription {
    uint32_t processId = 0;
    // 0 gives the main thread of a simulated process.
    uint32_t threadId = 0;
    std::wstring className;
    std::wstring title;
    // Windows' style bits, kept as given. Visibility, minimised and maximised state and
    // topmost are kept in the fields below, not in these bits.
    uint32_t style = 0;
    uint32_t exStyle = 0;
    Rect rect;
    // The parent of a child window; 0 for a top-level window.
    uint32_t parent = 0;
    // The owner of a top-level window; 0 for none.
    uint32_t owner = 0;
    bool visible = false;
    ShowState showState = ShowState::Normal;
    bool topmost = false;
    // A message-only window: it has no place on the screen and no enumeration finds it.
    bool messageOnly = false;
    // The smallest and largest size a simulated program's window answers WM_GETMINMAXINFO with;
    // none leaves the system's defaults.
    std::optional<Size> minTrack;
    std::optional<Size> maxTrack;
    // The icons a simulated program answers WM_GETICON with (ICON_SMALL, ICON_BIG); none
    // answers 0.
    std::optional<ResourceFile::Image> smallIcon;
    std::optional<ResourceFile::Image> bigIcon;
};

struct DesktopWindow : WindowDescription {
    uint32_t handle = 0;
    // The rectangle the window returns to from minimised or maximised.
    Rect normalRect;
    // Minimised, the window comes back maximised on its next restore.
    bool restoreToMaximized = false;
    // Messages the program allowed through the message filter for this window.
    std::set<uint32_t> allowedMessages;

    bool isTopLevel() const noexcept { return parent == 0 && !messageOnly; }
};

// A message the program posted or sent to a window of a simulated program. Simulated
// programs run no code; tests read what reached them.
struct ReceivedMessage {
    uint32_t message = 0;
    uint64_t wParam = 0;
    int64_t lParam = 0;
};

// The WinEvents the desktop raises, named here; the platform layer maps them to the EVENT_*
// values of its API.
enum class WinEvent {
    SystemForeground,
    SystemMoveSizeStart,
    SystemMoveSizeEnd,
    SystemMinimizeStart,
    SystemMinimizeEnd,
    ObjectCreate,
    ObjectDestroy,
    ObjectShow,
    ObjectHide,
    ObjectLocationChange,
    ObjectNameChange,
};

struct WinEventRecord {
    WinEvent event = WinEvent::ObjectCreate;
    uint32_t window = 0;
    // Which part of the window: 0 (the window itself) for every event the desktop raises.
    int32_t objectId = 0;
    int32_t childId = 0;
    // The process and thread that own the window.
    uint32_t processId = 0;
    uint32_t threadId = 0;
    // Machine time in milliseconds (the tick count) when the event happened.
    uint64_t timeMs = 0;
};

} // namespace sim
