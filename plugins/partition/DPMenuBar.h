#pragma once
// The title-bar button: a small window of a hidden class over another window's title bar. A
// left click shows the send-to panel for that window, a right click opens the partition's
// popup menu. A message-only window of the same class takes WM_APP + 1000 with the window that
// is to carry the button; nothing in this program sends it, so the button waits for a sender.
//
// Threads: the windows live on the plug-in's window thread, and end there; create and the
// destructor may be called from any thread.
#include <windows.h>

#include <memory>

namespace VMK {

class IDesktopPartition;
class MenuBarWindows;

class DPMenuBar {
public:
    static constexpr const wchar_t* kClassName = L"D0ACC647-69BB-4ffc-ACD7-9E41BB66302F";
    static constexpr const wchar_t* kButtonTitle = L"DP_MenuBar_Window";
    // wParam: the window whose title bar is to carry the button.
    static constexpr UINT kTargetMessage = WM_APP + 1000;

    // `partition` (not owned) runs the windows' creation on its window thread.
    explicit DPMenuBar(IDesktopPartition* partition);
    ~DPMenuBar();
    DPMenuBar(const DPMenuBar&) = delete;
    DPMenuBar& operator=(const DPMenuBar&) = delete;

    // Makes the message-only window on the window thread (waiting up to a second for it) unless
    // the button exists; answers the button window, null until a target has been named. Null
    // too, and logged, when the window thread does not take the job.
    HWND create();

    HWND messageWindow() const noexcept;
    HWND buttonWindow() const noexcept;
    HWND targetWindow() const noexcept;

private:
    IDesktopPartition* m_partition;
    // The windows and what they use, shared with the jobs on the window thread: a job that runs
    // late, or a message to the windows, never reaches a menu bar that is gone.
    std::shared_ptr<MenuBarWindows> m_windows;
};

} // namespace VMK
