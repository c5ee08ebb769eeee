#pragma once
// The windows that make zones visible, one set per process: a grid window per monitor number
// (1 to 9) covering its work area with the zones' outlines on a translucent sheet, which hosts
// the layout editor while editing, and the preview window showing where a dragged window will
// be snapped. They live on the plug-in's window thread until it ends.
//
// Threads: the windows, their procedures and painting on the window thread; everything else
// (the flags, the map, who paints) on the dispatcher's thread. State shared between the two is
// atomic or behind the object's lock, which is never held while a window is called.
#include <windows.h>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

namespace VMK {

class IDesktopPartition;
class PartitionMgr;

class GridOverlays {
public:
    static constexpr const wchar_t* kClassName = L"VMK_GridWndClass";
    static constexpr const wchar_t* kTitle = L"VMK_Grid_Window";
    static constexpr BYTE kAlpha = 91;
    static constexpr int kGridWindows = 9;
    static constexpr unsigned kTouchInput = 0x200;

    static GridOverlays& process();

    // The zone tables the grid windows paint and the partition they ask for feature flags.
    void adopt(PartitionMgr& zones, IDesktopPartition* partition);
    // The zone tables are going away: nothing paints from them any more.
    void forget(const PartitionMgr& zones);
    // On the window thread: registers the class and creates the preview window and the grid
    // windows (owned by `parent`), then sets the arrow cursor. Makes nothing when the preview
    // window cannot be made.
    void create(HWND parent);

    // Null while it does not exist (never made, or gone with its thread).
    HWND preview() const;
    // Null for a monitor number without one.
    HWND gridWindowOf(int monitor) const;
    // The grid window of the smallest handle; null when there is none.
    HWND firstGridWindow() const;
    // The monitor number of a grid window; 0 for any other window.
    int screenOf(HWND window) const;
    // Every grid window, ordered by handle.
    std::vector<HWND> gridWindows() const;
    // The partition's feature flags for the monitor; 0 without a partition.
    unsigned featureFlags(int monitor) const;

    // Both flags hold 0 or 1; the exchanges answer the previous value.
    int exchangeGridsShown(int shown) { return m_gridsShown.exchange(shown); }
    int exchangeEditing(int editing) { return m_editing.exchange(editing); }
    bool editing() const { return m_editing.load() == 1; }

    // The editor's message handling, which gets every message of a grid window while editing;
    // the layout editor's own unless another is set (none hands them to the default procedure).
    void setEditorProcedure(WNDPROC procedure) { m_editorProcedure.store(procedure); }

private:
    GridOverlays();

    static LRESULT CALLBACK classProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK gridProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Whether the grid and editor windows take touch input.
    bool takesTouch() const { return (featureFlags(0) & kTouchInput) != 0; }
    void paintZones(HWND window);

    mutable std::mutex m_mutex;          // guards the three below
    HWND m_preview = nullptr;
    PartitionMgr* m_zones = nullptr;     // not owned
    IDesktopPartition* m_partition = nullptr; // not owned
    std::map<HWND, int> m_grids;         // grid window -> monitor number, ordered by handle
    std::atomic<int> m_gridsShown{0};
    std::atomic<int> m_editing{0};
    std::atomic<WNDPROC> m_editorProcedure;
};

} // namespace VMK
