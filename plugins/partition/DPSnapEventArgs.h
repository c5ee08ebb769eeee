#pragma once
// "SnapToGrid" of publisher 1: the engine handled a snap request for a window.
#include <DataEventArgs.h>

#include <windows.h>

namespace VMK {

class DPSnapEventArgs : public DataEventArgs {
public:
    explicit DPSnapEventArgs(HWND window) : DataEventArgs(L"SnapToGrid"), window(window) {}

    HWND window; // the window the request named
};

} // namespace VMK
