#pragma once
// Follows one window drag: where it started, whether the window has left its start position,
// and in which direction the cursor heads from the start.
//
// Threads: the dispatcher's alone; the state may be read from any thread.
#include <windows.h>

#include <atomic>

namespace VMK {

class DragTracker {
public:
    enum State { kIdle = -1, kStarted = 1, kMoving = 2 };
    // The answer of update() while the cursor stays at the start and that may count.
    static constexpr int kAtStart = 3;

    // State kStarted for the window, its position now and the cursor.
    void begin(HWND window, POINT cursor, POINT windowTopLeft);
    void reset() { m_state = kIdle; }
    // The direction of the point from the start (1 right, plus 2 below), or -1 while the window
    // has not left its start position; the point is carried on to twice its distance from the
    // start, where the panel shows best. Inside the dead zone: kAtStart when allowed, else -1.
    int update(POINT& point, bool atStartAllowed);

    int state() const noexcept { return m_state; }
    POINT start() const noexcept { return m_start; }
    HWND window() const noexcept { return m_window; }

private:
    static constexpr LONG kDeadZone = 1;
    static constexpr LONG kExtrapolation = 1;

    POINT m_start{};
    std::atomic<int> m_state{kIdle}; // read by tests from other threads
    HWND m_window = nullptr;
    POINT m_windowTopLeft{};
};

} // namespace VMK
