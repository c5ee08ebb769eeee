#pragma once
// What the snapping engine remembers of the windows it placed: the snapped-window map (where a
// window came from, which zone it went to, where it ended) and the undo stack of placements.
// Touched by the dispatcher's thread alone.
#include <windows.h>

#include <cstddef>
#include <deque>
#include <map>
#include <optional>

namespace VMK {

// A window snapped into a zone.
struct SnappedWindow {
    HWND window = nullptr;
    RECT preSnap{};          // the window's normal rectangle before its first snap
    INT_PTR zoneParameter = 0;
    int layout = -1;         // the monitor's layout id when the window was snapped
    int reserved = 0;
    RECT placed{};           // the window's rectangle read back after the placement
};

using SnappedWindowMap = std::map<HWND, SnappedWindow>;

// One placement that undo can take back.
struct DP_WINDOW_INFO {
    DP_WINDOW_INFO() = default;
    DP_WINDOW_INFO(HWND window, const RECT& rect, INT_PTR zoneParameter)
        : window(window), rect(rect), zoneParameter(zoneParameter)
    {
    }
    virtual ~DP_WINDOW_INFO() = default;

    HWND window = nullptr;
    RECT rect{};             // the window's normal rectangle before the placement
    INT_PTR zoneParameter = 0;
};

// A stack that holds at most `Capacity` entries: a push onto a full stack drops the oldest.
template <typename T, size_t Capacity>
class FixSizeStack {
public:
    void push(const T& entry)
    {
        if (m_entries.size() == Capacity)
            m_entries.pop_front();
        m_entries.push_back(entry);
    }
    // The newest entry, removed; none when empty.
    std::optional<T> pop()
    {
        if (m_entries.empty())
            return std::nullopt;
        T newest = m_entries.back();
        m_entries.pop_back();
        return newest;
    }
    const T* top() const { return m_entries.empty() ? nullptr : &m_entries.back(); }
    // The oldest entry still held.
    const T* bottom() const { return m_entries.empty() ? nullptr : &m_entries.front(); }
    size_t size() const noexcept { return m_entries.size(); }
    bool empty() const noexcept { return m_entries.empty(); }
    static constexpr size_t capacity() noexcept { return Capacity; }

private:
    std::deque<T> m_entries; // oldest first
};

// The engine's memory of placements: what placeWindow writes and undo and re-snaps read.
struct SnapState {
    static constexpr size_t kUndoDepth = 100;

    SnappedWindowMap snapped;
    FixSizeStack<DP_WINDOW_INFO, kUndoDepth> undo;
};

} // namespace VMK
