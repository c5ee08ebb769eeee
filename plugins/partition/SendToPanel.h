#pragma once
// What the snapping engine asks of the send-to panel, the small window of drop targets shown
// while a window is dragged or from the title-bar button. The panel that holds no targets and
// shows nothing stands in until the panel itself is built.
//
// Threads: the dispatcher's alone.
#include "DPDropRect.h"

#include <windows.h>

#include <memory>

namespace VMK {

class SendToPanel {
public:
    // Where a drop goes.
    enum class DropKind { None, Zone, Span, Edge };
    struct DropTarget {
        DropKind kind = DropKind::None;
        int monitor = 0;       // Zone: the zone's monitor number
        int zone = 0;          // Zone: the zone number
        DPDropRect fractions{}; // Span and Edge: the target screen's fractions
    };

    virtual ~SendToPanel() = default;

    // The window the panel works for; null for none.
    virtual HWND currentWindow() { return nullptr; }
    // The panel takes the window as its current one (null clears it).
    virtual void setCurrentWindow(HWND) {}
    // Makes sure the panel's windows exist (WM_APP + 1000 to its message window).
    virtual void ensureWindows() {}
    // During a drag: records the window, places itself for the point and direction, shows.
    virtual void showForDrag(HWND, POINT, int) {}
    // During a drag in state 2: follows the cursor.
    virtual void follow(POINT) {}
    // Its own size, for placing it beside the cursor.
    virtual SIZE size() { return SIZE{0, 0}; }
    // Topmost at the point, at its own size.
    virtual void placeAt(POINT) {}
    // On top of the monitor under the cursor.
    virtual void placeOnMonitorAt(POINT) {}
    virtual void show() {}
    // Hides its window (and its second window, where the brand has one).
    virtual void hide() {}
    // The target under the cursor at a drop; reset afterwards with resetTargets.
    virtual DropTarget dropTarget(POINT) { return {}; }
    virtual void resetTargets() {}
    // The monitor's zones or layout changed.
    virtual void updateMonitor(int) {}
    virtual void refresh() {}
};

// The panel the engine is made with.
std::unique_ptr<SendToPanel> makeSendToPanel();

} // namespace VMK
