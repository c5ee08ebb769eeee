#pragma once
// Puts a window into a zone rectangle or onto fractions of a monitor: its size limits, its
// invisible borders and the DPI scaling of unaware programs respected, through the companion
// service. A placement into a zone is remembered in the snapped-window map and on the undo
// stack.
//
// Threads: the dispatcher's alone (it owns the snap state).
#include "SnapRecords.h"

#include <windows.h>

namespace VMK {

class IDesktopPartition;
class IVMKService;
class PartitionMgr;

class WindowPlacer {
public:
    // How long the dispatcher lets a window settle on a monitor of another DPI before placing it
    // there, so that the program has rescaled when the placement arrives.
    static constexpr DWORD kDpiSettleMs = 10;

    // None is owned; `service` is the companion-service client (plug-in 13).
    WindowPlacer(IDesktopPartition& partition, PartitionMgr& zones, IVMKService* service, SnapState& state);

    // Places the window into the zone's rectangle (screen pixels); with `maximise` it ends
    // maximised there (a minimised one is placed minimised and comes back maximised). True when
    // the last placement call succeeded; false, with nothing remembered, when the window is
    // gone, already has that rectangle or does not answer.
    bool placeWindow(HWND window, INT_PTR zoneParameter, RECT target, bool maximise);
    // Places the window on a rectangle given as fractions of the monitor's work area, without a
    // zone: nothing is remembered.
    bool placeOnFractions(HWND window, int monitor, float x, float y, float width, float height);

private:
    // Moves a window that is not to be resized (feature bit 0x800 centres it in `area`).
    bool moveInto(HWND window, const RECT& area, POINT origin, bool centre);
    bool placeResizable(HWND window, INT_PTR zoneParameter, const RECT& plainTarget, bool maximise,
                        const WINDOWPLACEMENT& before, const RECT& preSnap, int layout);
    // Turns a rectangle into the coordinates of placements, unless the window is a tool window.
    void toPlacementCoordinates(HWND window, RECT& rect);
    void remember(HWND window, const RECT& preSnap, INT_PTR zoneParameter, int layout, const RECT& before);

    IDesktopPartition& m_partition;
    PartitionMgr& m_zones;
    IVMKService* m_service;
    SnapState& m_state;
};

} // namespace VMK
