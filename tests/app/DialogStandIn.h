#pragma once
// A stand-in for the main dialog, owned by the test's thread and published as the main dialog's
// window while it exists: it records the WM_CLOSE and WM_COMMAND it gets while the test pumps
// its thread's queue. One at a time.
#include <windows.h>

#include <utility>
#include <vector>

namespace test {

class DialogStandIn {
public:
    DialogStandIn();
    ~DialogStandIn();
    DialogStandIn(const DialogStandIn&) = delete;
    DialogStandIn& operator=(const DialogStandIn&) = delete;

    // Pumps the test thread's messages until the dialog got `message` with `wParam`.
    bool waitFor(UINT message, WPARAM wParam);
    // (message, wParam) of what it got so far.
    std::vector<std::pair<UINT, WPARAM>> messages() const;

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND window_ = nullptr;
};

} // namespace test
