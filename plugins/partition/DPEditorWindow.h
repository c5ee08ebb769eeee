#pragma once
// The layout editor as its grid windows run it: each monitor's grid window, while editing,
// paints the editor model's cells, turns mouse, touch and gesture input into the model's
// clicks, hovers, drags and zooms, carries out the toolbar's commands and asks before leaving
// without saving.
// Threads: everything runs on the thread that owns the grid windows; the process-wide input
// state is touched only there.
#include <windows.h>

namespace VMK {

class DPEditorWindow {
public:
    // The commands the toolbar, the Esc confirmation and the edit start post to a grid window.
    enum Command : WPARAM {
        kUndo = 100,
        kExitWithoutSaving = 101,
        kSave = 102,
        kRemoveSelectedLine = 105,
        kEraseAll = 106,
        kShowInstructions = 107,
        kToolbarToCursor = 108,
    };
    // Presses closer than this to the work area's edges are ignored.
    static constexpr int kEdgeMargin = 20;

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

} // namespace VMK
