#pragma once
// The send-to panel: a small translucent window shown near the cursor while a window is
// dragged (or from the title-bar button), with one miniature per monitor showing its zones.
// The cursor over a miniature previews a zone, a part of it, a span of zones or a part of the
// monitor; the drop sends the window there, also to another monitor.
//
// The engine (WindowsMgr and the dispatcher) owns one panel and calls it on the dispatcher
// thread; the panel's windows live on the plug-in's window thread, which only paints and makes
// them. Window calls the dispatcher decides (placing, showing, the layered picture) run there
// as jobs, so the dispatcher never waits for that thread. A panel made without displays or
// partition holds no screens and shows nothing (what tests' stand-ins start from).
#include "DPDropRect.h"
#include "PanelArrangement.h"
#include "PanelTargeting.h"

#include <windows.h>
// GDI+ needs the COM declarations that a lean <windows.h> leaves out.
#include <objbase.h>
#include <gdiplus.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace VMK {

class IDesktopPartition;
class IDisplay;
class IDPCustimization;
class DPThumbnail;

// A monitor's miniature: its zones relative to the slot (at most 99) and its picture (drawn when
// the panel is first drawn after the miniature was made).
struct DPMiniature {
    std::vector<RECT> zones;
    std::shared_ptr<Gdiplus::GpBitmap> image;
};

class SendToPanel {
public:
    // Where a drop goes.
    enum class DropKind { None, Zone, Span, Edge };
    struct DropTarget {
        DropKind kind = DropKind::None;
        int monitor = 0;        // Zone: the zone's screen
        int zone = 0;           // Zone: (screen << 8) | zone number
        int region = 0;         // Zone: the half or quarter (0 the whole zone)
        DPDropRect fractions{}; // Span and Edge: the target screen's fractions
    };
    static constexpr UINT kCreatePanelMessage = WM_APP + 1000;

    SendToPanel() = default;
    SendToPanel(IDisplay* displays, IDesktopPartition* partition);
    virtual ~SendToPanel();
    SendToPanel(const SendToPanel&) = delete;
    SendToPanel& operator=(const SendToPanel&) = delete;

    // The window being dragged; null for none.
    virtual HWND currentWindow() { return m_window; }
    // Takes the window (null hides the panel), redoes the arrangement and forgets the last hover.
    virtual void setCurrentWindow(HWND window);
    // Makes the message window on first need and has it make the panel window (WM_APP + 1000).
    virtual void ensureWindows();
    // At a drag's start: takes the window, places itself for the point and direction, shows.
    virtual void showForDrag(HWND window, POINT point, int direction);
    // Every drag move: follows the cursor, then targets what lies under it.
    virtual void follow(POINT cursor);
    virtual SIZE size();
    // Topmost at the point, at its own size.
    virtual void placeAt(POINT point);
    // Centred at the top of the work area under the cursor.
    virtual void placeOnMonitorAt(POINT cursor);
    virtual void show();
    // Hides its window (and the thumbnail's).
    virtual void hide();
    // The target for a drop at the cursor: the span or edge shown last, else the zone under it.
    virtual DropTarget dropTarget(POINT cursor);
    virtual void resetTargets();
    // The monitor's layout or zones changed.
    virtual void updateMonitor(int screen);
    // The screens changed: a new arrangement and every miniature.
    virtual void relayout();
    // Redraws the layered window with the panel's alpha.
    virtual void refresh();

    // ---- Its windows (window thread) and what tests read ----
    HWND messageWindow() const { return m_messageWindow; }
    HWND panelWindow() const { return m_panelWindow; }
    RECT panelRect();
    std::map<int, DPSlot> slots();
    PanelMiniatures miniatureZones();
    // The panel's picture: every miniature in its slot and the highlight; null without slots.
    std::shared_ptr<Gdiplus::GpBitmap> composePicture();
    int panelAlpha() const;
    // Handles the message and panel windows' messages.
    LRESULT handleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    unsigned flags() const;
    unsigned screenFlags(int screen, int layout) const;
    std::vector<PanelScreen> readScreens();
    void arrange();
    void buildMiniature(int screen);
    // The margin of a miniature's zones within its slot.
    int miniatureInset() const;
    void drawMiniature(int screen, SIZE slot, const RECT& content, DPMiniature& miniature);
    void hover(POINT cursor);
    void placeTopmost(POINT topLeft);
    bool placeOnTop(POINT cursor);
    void positionThumbnail();
    RECT workAreaAt(POINT point) const;
    void createPanelWindow();
    void redraw(int alpha);
    void showOrHide(bool on);
    // Calls on the window thread with the panel window, once it is made; never without it.
    void onPanelWindow(std::function<void(HWND)> call);

    IDisplay* m_displays = nullptr;
    IDesktopPartition* m_partition = nullptr;
    IDPCustimization* m_custom = nullptr;
    std::recursive_mutex m_lock; // the arrangement, the miniatures, the highlight, the drawing
    std::atomic<HWND> m_messageWindow{nullptr};
    std::atomic<HWND> m_panelWindow{nullptr};
    HWND m_window = nullptr;
    std::atomic<bool> m_visible{false}; // written by the window thread and the dispatcher
    int m_screenCount = 1;
    SIZE m_size{1 * 284 + 48, 220};
    POINT m_position{0, 0};
    std::map<int, DPSlot> m_slots;
    std::map<int, DPMiniature> m_miniatures;
    std::map<int, PanelFrame> m_frames;
    std::vector<RECT> m_workAreas;
    std::vector<PanelScreen> m_screens;
    PanelTargeting m_targeting;
    POINT m_lastCursor{0, 0};
};

// Gives the layered window the picture at its place with the constant alpha over the picture's
// own (on the window's thread).
void presentPanelPicture(HWND panel, POINT at, SIZE size, Gdiplus::GpBitmap* picture, int alpha);

// A panel's windows reach it only while it is registered (from its construction to its
// destruction), whichever thread destroys it.
void registerPanel(SendToPanel* panel);

// The panel the engine is made with when none is given.
std::unique_ptr<SendToPanel> makeSendToPanel(IDisplay* displays, IDesktopPartition* partition);

} // namespace VMK
