/*
 * Runs the grid windows of the partition layout editor: each message is tied to the screen the
 * overlays assign to the window, then handed to helpers that paint the model's cells, turn mouse,
 * touch and gesture input into model calls, and carry out posted commands. Three file-scope input
 * records persist between messages. A mouse press is accepted on button-down and consumed on
 * button-up. Touch tracking widens the model's line tolerance while a finger is down. Gesture
 * state keeps the pinch baseline between GID_BEGIN and GID_END. Saving and leaving end the edit
 * and queue messages for the overlays.
 */
#include "DPEditorWindow.h"

#include "DPEditModel.h"
#include "DPEditSnapshot.h"
#include "DPEditToolbar.h"
#include "DPTipWindow.h"
#include "EditCells.h"
#include "GridOverlays.h"
#include "PartitionMessage.h"
#include "PartitionMessageQueue.h"

#include <FrameworkTrace.h>

#include <vector>

namespace VMK {
namespace {

constexpr COLORREF kCellOutline = RGB(128, 128, 128);
constexpr int kCellOutlineWidth = 3;
constexpr COLORREF kSelectionColour = RGB(0, 255, 255);
constexpr int kSelectionHalfWidth = 3;
constexpr unsigned kNoInstructionsFlag = 0x1000;
// A pinch must change its distance by more than this before one zoom step of kZoomStep is applied.
constexpr int kZoomThreshold = 10;
constexpr int kZoomStep = 11;
constexpr EditTolerance kMouseTolerance{2, 2};
constexpr EditTolerance kGestureTolerance{20, 20};
constexpr EditTolerance kTapTolerance{50, 50};
constexpr EditTolerance kTouchTolerance{15, 15};

constexpr const wchar_t* kInstructionsTitle = L"DP_tooltip_title_leftclick";
constexpr const wchar_t* kInstructions = L"First left click creates a horizontal boundary line\n"
                                         L"Second left rotates to vertical boundary line\n"
                                         L"Third left click deletes the boundary line.\n";
constexpr const wchar_t* kTooSmallTitle = L"DP_tooltip_title_smalllayout";
constexpr const wchar_t* kTooSmall = L"The partition is too small.";

// The input state of the editor windows; the window thread alone touches it.
struct MouseInput {
    bool pressAccepted = false;
};
struct TouchInput {
    DWORD contact = 0; // 0: none tracked
    // The line tolerance to put back once the tracked contact is gone; it is overwritten on each
    // new touch-down.
    EditTolerance saved = kMouseTolerance;
};
struct GestureInput {
    // Set by GID_BEGIN and cleared by GID_END; GID_ZOOM is ignored while it is false.
    bool active = false;
    // The pinch distance at the last zoom step, not at the previous message.
    ULONGLONG lastDistance = 0;
    // Where the gesture began; every zoom step of the gesture is centred there.
    POINT start{};
};
MouseInput g_mouse;
TouchInput g_touch;
GestureInput g_gesture;

bool isSelection(int mode)
{
    return mode == DPEditModel::kHorizontalSelected || mode == DPEditModel::kVerticalSelected;
}

POINT cursorPosition()
{
    POINT point{};
    GetCursorPos(&point);
    return point;
}

void invalidate(HWND window)
{
    InvalidateRect(window, nullptr, FALSE);
}

// Moves a screen rectangle into window coordinates, e.g. a cell at left 1930, top 10 in a window
// whose frame starts at 1920, 0 ends up at 10, 10.
RECT shifted(RECT rect, LONG x, LONG y)
{
    OffsetRect(&rect, -x, -y);
    return rect;
}

void paint(HWND window, int screen)
{
    PAINTSTRUCT paintStruct{};
    const HDC dc = BeginPaint(window, &paintStruct);
    const HPEN pen = CreatePen(PS_SOLID, kCellOutlineWidth, kCellOutline);
    const HGDIOBJ previous = SelectObject(dc, pen);
    DPEditModel& model = DPEditModel::process();
    RECT frame{};
    std::vector<RECT> cells;
    if (GetWindowRect(window, &frame) && model.getCells(screen, cells)) {
        // The cells are in screen coordinates; the window covers the screen's work area.
        for (const RECT& cell : cells) {
            const RECT at = shifted(cell, frame.left, frame.top);
            Rectangle(dc, at.left, at.top, at.right, at.bottom);
        }
        const int mode = model.mode();
        const RECT line = model.selection();
        RECT band{};
        // The selected line is thickened by kSelectionHalfWidth on each side across its length,
        // e.g. a horizontal line at y 300 fills y 297 to 303.
        if (mode == DPEditModel::kHorizontalSelected)
            band = {line.left, line.top - kSelectionHalfWidth, line.right, line.bottom + kSelectionHalfWidth};
        else if (mode == DPEditModel::kVerticalSelected)
            band = {line.left - kSelectionHalfWidth, line.top, line.right + kSelectionHalfWidth, line.bottom};
        // The band stays zeroed outside the two selection modes, and this check keeps it from
        // being filled.
        if (isSelection(mode)) {
            const HBRUSH brush = CreateSolidBrush(kSelectionColour);
            const RECT at = shifted(band, frame.left, frame.top);
            FillRect(dc, &at, brush);
            DeleteObject(brush);
        }
    }
    // The old pen is selected back first, because GDI should not delete a pen that is still
    // selected into a device context.
    SelectObject(dc, previous);
    DeleteObject(pen);
    EndPaint(window, &paintStruct);
}

void mouseMove(HWND window, int screen)
{
    DPEditModel& model = DPEditModel::process();
    // The cursor is read in screen coordinates instead of taken from the message, so it matches
    // the model's coordinates.
    const POINT point = cursorPosition();
    // While an accepted press is held, moving drags; otherwise it only hovers. It repaints only
    // when the model reports a change.
    if (g_mouse.pressAccepted ? model.drag(screen, point) : model.hover(screen, point))
        invalidate(window);
    DPEditToolbar* toolbar = DPEditToolbar::current();
    if (toolbar == nullptr || toolbar->window() == nullptr)
        return;
    // Kept above the grid without taking the activation (and the keys) from it.
    SetWindowPos(toolbar->window(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    toolbar->clearHotButton();
}

void press()
{
    const POINT point = cursorPosition();
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    const HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
    if (!GetMonitorInfoW(monitor, &info)) {
        g_mouse.pressAccepted = false;
        return;
    }
    const RECT& work = info.rcWork;
    const int margin = DPEditorWindow::kEdgeMargin;
    // Only points strictly inside the work area, shrunk by the margin, are accepted: with a work
    // area from 0 to 1920 and a margin of 20, x must be 21 to 1899.
    g_mouse.pressAccepted = work.left + margin < point.x && point.x < work.right - margin &&
                            work.top + margin < point.y && point.y < work.bottom - margin;
}

void release(HWND window, int screen)
{
    const POINT point = cursorPosition();
    const bool accepted = g_mouse.pressAccepted;
    // The flag is cleared before it is checked, so a rejected press can never turn a later move
    // into a drag.
    g_mouse.pressAccepted = false;
    if (!accepted)
        return;
    DPEditModel& model = DPEditModel::process();
    // Any result but -1 counts as a change that needs a repaint.
    if (model.click(screen, point) != -1)
        invalidate(window);
    DPTipWindow& tip = DPTipWindow::process();
    tip.clearTipText();
    tip.hideTip();
    // The tip is hidden after every accepted click and comes back only while the model reports the
    // partition too small.
    if (model.tooSmall() != DPEditModel::kFine)
        tip.showTip(window, kTooSmallTitle, kTooSmall);
}

void confirmExit(HWND window)
{
    if (MessageBoxW(window, L"Do you wan to exit without saving?", L"Customize Desktop Partiton", MB_OKCANCEL) == IDOK)
        PostMessageW(window, WM_COMMAND, DPEditorWindow::kExitWithoutSaving, 0);
}

void toolbarToCursor()
{
    DPEditToolbar* toolbar = DPEditToolbar::current();
    if (toolbar == nullptr)
        return;
    const POINT point = cursorPosition();
    GridOverlays& overlays = GridOverlays::process();
    // Finds the first visible grid under the cursor. If the cursor is over none, the toolbar stays
    // where it is.
    for (HWND grid : overlays.gridWindows()) {
        RECT rect{};
        if (!IsWindowVisible(grid) || !GetWindowRect(grid, &rect) || !PtInRect(&rect, point))
            continue;
        const int screen = overlays.screenOf(grid);
        if (screen != toolbar->screen())
            toolbar->moveToScreen(screen);
        return;
    }
}

void command(HWND window, int screen, WPARAM id)
{
    DPEditModel& model = DPEditModel::process();
    switch (id) {
    case DPEditorWindow::kUndo:
        model.undo();
        // The change undone may have been on any screen.
        for (HWND grid : GridOverlays::process().gridWindows())
            invalidate(grid);
        break;
    case DPEditorWindow::kExitWithoutSaving:
        // The edits are reverted before the edit ends, and the queued message carries no
        // arguments.
        model.revertAll();
        model.endEdit();
        queuePartitionMessage(kGridOverlaysMessage, 0, 0, nullptr);
        break;
    case DPEditorWindow::kSave: {
        // The snapshot is taken before endEdit. The heap copy travels by pointer in the save
        // message, and nothing here frees it.
        auto* snapshot = new DPEditSnapshot(model.snapshot());
        model.endEdit();
        queuePartitionMessage(kGridOverlaysMessage, 0, 0, nullptr);
        queuePartitionMessage(kSaveEditMessage, 0, reinterpret_cast<INT_PTR>(snapshot), nullptr);
        break;
    }
    case DPEditorWindow::kRemoveSelectedLine:
        if (model.removeSelectedLine(screen))
            invalidate(window);
        break;
    case DPEditorWindow::kEraseAll:
        model.eraseAll(screen);
        // Unlike the other repaints, this one also erases the background, since every cell may be
        // gone.
        InvalidateRect(window, nullptr, TRUE);
        break;
    case DPEditorWindow::kShowInstructions: {
        DPTipWindow& tip = DPTipWindow::process();
        tip.clearTipText();
        tip.hideTip();
        // The instructions show unless that bit is set in the feature flags read for 0.
        if ((GridOverlays::process().featureFlags(0) & kNoInstructionsFlag) == 0)
            tip.showTip(window, kInstructionsTitle, kInstructions);
        // Posted, so the toolbar moves to the cursor's screen only after the tip has been handled.
        PostMessageW(window, WM_COMMAND, DPEditorWindow::kToolbarToCursor, 0);
        break;
    }
    case DPEditorWindow::kToolbarToCursor:
        toolbarToCursor();
        break;
    default:
        break;
    }
}

void zoom(HWND window, int screen, ULONGLONG distance)
{
    // The unsigned difference is read as signed, so a shrinking pinch gives a negative change:
    // from 200 to 185, the change is -15, below -10, so the step is -11.
    const auto change = static_cast<long long>(distance - g_gesture.lastDistance);
    int step = 0;
    if (change > kZoomThreshold)
        step = kZoomStep;
    else if (change < -kZoomThreshold)
        step = -kZoomStep;
    // The baseline moves only when a step is taken, so slow pinches add up until they cross the
    // threshold. The model is still called with a step of 0.
    if (step != 0)
        g_gesture.lastDistance = distance;
    if (DPEditModel::process().zoom(screen, g_gesture.start, step, step))
        invalidate(window);
}

void tap(HWND window, int screen, POINT point)
{
    DPEditModel& model = DPEditModel::process();
    const EditTolerance previous = lineTolerance();
    // The tolerance is widened for this single hover and then put back.
    setLineTolerance(kTapTolerance);
    const bool changed = model.hover(screen, point);
    setLineTolerance(previous);
    // A tap on a line keeps it selected. A tap anywhere else sets the model to idle and always
    // repaints.
    if (isSelection(model.mode())) {
        if (changed)
            invalidate(window);
        return;
    }
    model.setIdle();
    invalidate(window);
}

void gesture(HWND window, int screen, HGESTUREINFO handle)
{
    GESTUREINFO info{};
    info.cbSize = sizeof(info);
    const bool read = GetGestureInfo(handle, &info) != FALSE;
    // Handled here, so never seen by the default procedure, which would close it.
    CloseGestureInfoHandle(handle);
    if (!read)
        return;
    const POINT at{info.ptsLocation.x, info.ptsLocation.y};
    DPEditModel& model = DPEditModel::process();
    switch (info.dwID) {
    case GID_BEGIN:
        g_gesture = {true, info.ullArguments, at};
        traceInfo(L"****GID_BEGIN: x = %d, y =%d.\n", at.x, at.y);
        break;
    case GID_END:
        // Ending a gesture puts back the mouse tolerance, undoing the widening done on
        // WM_GESTURENOTIFY.
        setLineTolerance(kMouseTolerance);
        g_gesture.active = false;
        traceInfo(L"GID_END******: x = %d, y =%d.\n", at.x, at.y);
        break;
    case GID_ZOOM:
        traceInfo(L"GID_ZOOM: ullArguments = %d, distance = %d.\n", static_cast<int>(info.ullArguments),
                  static_cast<int>(g_gesture.lastDistance));
        if (g_gesture.active)
            zoom(window, screen, info.ullArguments);
        break;
    case GID_PAN:
        traceInfo(L"GID_PAN: x = %d, y =%d.\n", at.x, at.y);
        // A pan drags only an already selected line, and unlocks it first.
        if (isSelection(model.mode())) {
            model.unlockSelection();
            if (model.drag(screen, at))
                invalidate(window);
        }
        break;
    case GID_TWOFINGERTAP:
    case GID_PRESSANDTAP:
        tap(window, screen, at);
        break;
    default:
        break;
    }
}

void touch(WPARAM wParam, HTOUCHINPUT handle)
{
    const UINT count = LOWORD(wParam);
    // The low word of wParam is the contact count. With zero contacts nothing is read, but the
    // handle is still closed.
    std::vector<TOUCHINPUT> inputs(count);
    if (count != 0 && GetTouchInputInfo(handle, count, inputs.data(), sizeof(TOUCHINPUT))) {
        const TOUCHINPUT* found = nullptr;
        for (const TOUCHINPUT& input : inputs) {
            // Once a contact is tracked, only its id matches. Otherwise the primary contact is
            // taken.
            const bool tracked = g_touch.contact != 0 ? input.dwID == g_touch.contact
                                                      : (input.dwFlags & TOUCHEVENTF_PRIMARY) != 0;
            if (tracked) {
                found = &input;
                break;
            }
        }
        if (found == nullptr) {
            setLineTolerance(g_touch.saved);
            g_touch.contact = 0;
        } else if (found->dwFlags & TOUCHEVENTF_DOWN) {
            // A finger is wider than the pointer: lines are easier to catch.
            g_touch.contact = found->dwID;
            g_touch.saved = lineTolerance();
            setLineTolerance(kTouchTolerance);
        } else if (found->dwFlags & TOUCHEVENTF_UP) {
            // Lifting only stops tracking. The saved tolerance comes back with a later batch in
            // which no tracked contact is found.
            g_touch.contact = 0;
        }
    }
    CloseTouchInputHandle(handle);
}

} // namespace

LRESULT CALLBACK DPEditorWindow::procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    GridOverlays& overlays = GridOverlays::process();
    // The screen is looked up again for every message, so commands and input always act on this
    // window's screen.
    const int screen = overlays.screenOf(window);
    switch (message) {
    case WM_PAINT:
        paint(window, screen);
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE)
            confirmExit(window);
        return 0;
    case WM_COMMAND:
        // Grid 9 and windows the overlays do not know edit no screen.
        if (screen >= 1 && screen < GridOverlays::kGridWindows)
            command(window, screen, wParam);
        return 0;
    case WM_RBUTTONUP:
    case WM_MOUSEWHEEL:
        // Swallowed, so right-button releases and wheel turns have no effect in the editor.
        return 0;
    case WM_GESTURE:
        // When that flag is set, gestures go to the default procedure unread.
        if (overlays.featureFlags(0) & GridOverlays::kTouchInput)
            return DefWindowProcW(window, message, wParam, lParam);
        gesture(window, screen, reinterpret_cast<HGESTUREINFO>(lParam));
        return 0;
    case WM_GESTURENOTIFY:
        // Widens the line tolerance to 20 for the coming gesture. GID_END puts it back.
        setLineTolerance(kGestureTolerance);
        return DefWindowProcW(window, message, wParam, lParam);
    case WM_MOUSEMOVE:
        mouseMove(window, screen);
        return 0;
    case WM_LBUTTONDOWN:
        press();
        return 0;
    case WM_LBUTTONUP:
        release(window, screen);
        return 0;
    case WM_TOUCH:
        // Closed here once read; handing it on as well would close the handle a second time.
        touch(wParam, reinterpret_cast<HTOUCHINPUT>(lParam));
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace VMK
