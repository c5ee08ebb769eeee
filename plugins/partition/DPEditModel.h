#pragma once
// The partition editor's model: the cells each screen's work area is cut into, the selected
// line, the limits of a drag, the undo history shared by every screen, the committed cells an
// exit without saving returns to, and the "CustomGrids" copy written when a layout is saved.
//
// Screens are the 1-based screen indexes of the displays plug-in; 1 to 8 are served and every
// operation refuses any other. One object per process (process()); the editor window calls it
// on the window thread and the edit-start, hide and save steps on the dispatcher thread, so
// every operation holds the model's lock.
#include "DPEditSnapshot.h"
#include "DPSettings.h"
#include "EditCells.h"

#include <MapLock.h>

#include <windows.h>

#include <deque>
#include <map>
#include <vector>

namespace VMK {

class IDesktopPartition;
class IDisplay;
class IDPEditChrome;
class IStorage;

class DPEditModel {
public:
    static constexpr int kScreens = 8;
    enum Mode {
        kIdle = 0,
        kNewHorizontal = 1,
        kNewVertical = 2,
        kHorizontalSelected = 3,
        kVerticalSelected = 4,
    };
    // Set by a click that added a cell narrower (2) or lower (1) than the smallest cell size.
    enum TooSmall { kFine = 0, kTooLow = 1, kTooNarrow = 2 };
    static constexpr int kSmallestCell = 200;

    DPEditModel(IDisplay* displays, IDesktopPartition* partition, IStorage* storage);
    virtual ~DPEditModel() = default;
    DPEditModel(const DPEditModel&) = delete;
    DPEditModel& operator=(const DPEditModel&) = delete;

    // The process's model, built and loaded on first use from the process's product.
    static DPEditModel& process();
    // The cursor that goes with a mode: sizing for a selected line, else the cross.
    static HCURSOR cursorFor(int mode);

    // Empties everything and loads every screen's work area and first custom set.
    void load();
    void setChrome(IDPEditChrome* chrome);

    bool cellAt(int screen, POINT point, RECT& cell);
    bool addCell(int screen, const RECT& cell);
    bool removeCell(int screen, const RECT& cell);
    bool setCells(int screen, const std::vector<RECT>& cells);
    bool getCells(int screen, std::vector<RECT>& cells);
    bool pushUndo(int screen);
    void clearUndo();
    bool lineAt(int screen, POINT point, RECT& line);
    bool clipLine(int screen, RECT& line, POINT point);

    // The new mode, or -1 when clicks are switched off or the screen is refused.
    int click(int screen, POINT point);
    // Whether the mode changed.
    bool hover(int screen, POINT point);
    // Selects a whole line as it stands, not shortened at the corners around a point, as the
    // zoom selects a cell's edges; false for a line neither vertical nor horizontal.
    bool selectLine(int screen, const RECT& line);
    // Whether the selected line moved.
    bool drag(int screen, POINT point);
    // A pan moves the selection wherever it goes: the selection a click chose is let go.
    void unlockSelection();
    // Back to no mode, with its cross cursor.
    void setIdle();
    // Grows (or shrinks) the cell under the point by dx and dy on every side off the work-area
    // border; whether it was tried.
    bool zoom(int screen, POINT point, int dx, int dy);
    // Merges the cells on both sides of the selected line; whether cells were merged.
    bool removeSelectedLine(int screen);
    bool eraseAll(int screen);
    // Undoes the newest change of any screen; false when there is none.
    bool undo();
    void revertAll();
    // Keeps the working cells as the committed ones and writes the screen's "CustomGrids";
    // whether the value was written.
    bool commit(int screen);
    // Editing starts: the cross cursor is shown and the previous one kept for endEdit.
    void beginEdit();
    void endEdit();
    // A line on or beyond the screen's work-area border.
    bool onBorder(int screen, const RECT& line);

    // The working cells of every screen loaded.
    DPEditSnapshot snapshot();
    int mode();
    RECT selection();
    int tooSmall();
    bool editing();
    // The undo entries of the screen; -1 for a screen never loaded.
    int undoCount(int screen);

protected:
    // The screen's work area as the system gives it now.
    virtual bool systemWorkArea(int screen, RECT& workArea);

private:
    struct UndoEntry {
        int screen;
        CellSet cells;
    };

    static bool serves(int screen) { return screen >= 1 && screen <= kScreens; }
    // Each of these runs under m_lock.
    void addCellLocked(int screen, const RECT& cell);
    void pushUndoLocked(int screen);
    bool workAreaLocked(int screen, RECT& workArea) const;
    void selectLocked(const RECT& line);
    void showCursorLocked();
    void createLineLocked(int screen, POINT point);
    bool turnVerticalLocked(int screen);
    bool deleteLineLocked(int screen);
    void prepareDragLocked(int screen);
    bool dragLocked(int screen, POINT point);
    // The cells on both sides of the selected line run exactly along it.
    bool sidesFollowLineLocked(int screen) const;
    void moveLineLocked(int screen, int distance);
    bool mergeAcrossLineLocked(int screen);
    bool onBorderLocked(int screen, const RECT& line) const;

    IDisplay* m_displays;            // plug-in 3; not owned
    IDesktopPartition* m_partition;  // plug-in 1; not owned
    DPSettings m_keys;               // where the "CustomGrids" value goes
    IDPEditChrome* m_chrome = nullptr; // not owned; none until the toolbar exists

    MapLock m_lock;                  // guards everything below
    POINT m_lastClick{0x7FFF, 0x7FFF};
    RECT m_selection{0, 0, -1, -1};
    int m_dragMinimum = 0;
    int m_dragMaximum = 0;
    std::vector<RECT> m_lowSide;     // cells left of or above the selected line
    std::vector<RECT> m_highSide;    // cells right of or below it
    bool m_dragPrepared = false;
    int m_mode = kIdle;
    bool m_locked = false;           // a click chose the selection: hovering leaves it alone
    std::map<int, CellSet> m_committed;
    std::map<int, CellSet> m_working;
    std::map<int, RECT> m_workAreas;
    std::map<int, int> m_undoCounts;
    std::deque<UndoEntry> m_history; // newest at the back
    bool m_editing = false;
    int m_tooSmall = kFine;
    HCURSOR m_savedCursor = nullptr;
};

} // namespace VMK
