#pragma once
// The machine's touch screen: a test puts fingers on it (contacts going down, moving and
// lifting) or performs a gesture the system recognises (pinch, pan, two-finger tap ...). The
// window under the first contact or the gesture's point gets it, through the listener the
// platform registers: WM_TOUCH for a window registered for touch, else the gesture messages.
#include "sim/Machine.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace sim {

struct TouchContact {
    enum class Phase { Down, Move, Up };
    uint32_t id = 0;
    // Screen pixels.
    int32_t x = 0;
    int32_t y = 0;
    Phase phase = Phase::Down;
    // The first finger down: it also drives the mouse.
    bool primary = false;
};

// One WM_GESTURE, with the Win32 numbers: GID_* id, GF_* flags, the 64-bit argument (a zoom's
// distance between the fingers, a pan's ...), the screen point.
struct GestureStep {
    uint32_t id = 0;
    uint32_t flags = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint64_t arguments = 0;
};

class TouchListener {
public:
    virtual ~TouchListener() = default;
    // A frame of contacts for a window of the program; whether the program took it.
    virtual bool touchFrame(uint32_t window, const std::vector<TouchContact>& contacts) = 0;
    virtual bool gesture(uint32_t window, const std::vector<GestureStep>& steps) = 0;
};

class TouchScreen : public Component {
public:
    explicit TouchScreen(Machine& machine) : machine_(machine) {}

    void setListener(TouchListener* listener);

    // Delivers a frame of contacts to the window under the first; false when no window of the
    // program is there.
    bool touch(const std::vector<TouchContact>& contacts);
    // Delivers a recognised gesture to the window under its first step's point.
    bool gesture(const std::vector<GestureStep>& steps);

    // The window under a screen point, as the mouse finds it (Desktop::windowFromPoint).
    uint32_t windowAt(int32_t x, int32_t y) const;

    // How many gesture-info handles the program holds open (each WM_GESTURE brings one that
    // the program or DefWindowProcW must close).
    int openGestureInfos() const;
    // ---- For the platform ----
    void gestureInfoOpened();
    void gestureInfoClosed();

private:
    TouchListener* listener() const;

    Machine& machine_;
    mutable std::mutex mutex_;
    TouchListener* listener_ = nullptr;
    int openGestureInfos_ = 0;
};

} // namespace sim
