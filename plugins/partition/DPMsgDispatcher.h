#pragma once
// The snapping engine's dispatcher: one object for the process whose thread handles every
// partition message in queueing order, and which follows window drags (start, move, end) to
// show the send-to panel and remember or forget snapped windows.
//
// Threads: create and destroy on the plug-in window's thread (destroy also on the plug-in's
// shutdown once that thread is gone); messages on the dispatcher's own.
#include "DragTracker.h"
#include "PartitionMessageQueue.h"
#include "SendToPanel.h"

#include <windows.h>

#include <atomic>
#include <memory>

namespace VMK {

class IDesktopPartition;
class IDisplay;
class IExecute;
class IProduct;
class IVMKService;
class VMKThread;
class WindowsMgr;

// Whether the left button counts as down for a drag that just started. GetAsyncKeyState's low
// bit tells of a press since the last query, so a press and release without a move answers 1
// (up); when the program's own query answers 0, the companion service's does; when both answer
// 0 no press was seen at all, as for a move chosen from the window menu, and the drag goes on.
bool leftButtonCountsAsDown(IVMKService* service);

class DPMsgDispatcher : public IPartitionMessageHandler {
public:
    struct Parts {
        IProduct* product = nullptr;  // receives "SnapToGrid"
        IExecute* execute = nullptr;  // posts the queue's jobs
        IDisplay* displays = nullptr; // plug-in 3
        IDesktopPartition* partition = nullptr; // plug-in 1
        IVMKService* service = nullptr; // plug-in 13
        std::unique_ptr<SendToPanel> panel; // the default panel when null
    };
    // How long the destruction lets the thread end.
    static constexpr int kStopMs = 2000;
    // How long a destruction waits for the thread whose stop an earlier one began and did not end.
    static constexpr DWORD kCutOffStopMs = 15000;
    // How often drag start looks whether the cursor moved.
    static constexpr DWORD kCursorPollMs = 50;

    DPMsgDispatcher() = default;
    virtual ~DPMsgDispatcher();
    DPMsgDispatcher(const DPMsgDispatcher&) = delete;
    DPMsgDispatcher& operator=(const DPMsgDispatcher&) = delete;

    // The process's dispatcher.
    static DPMsgDispatcher& process();

    // Starts the thread, sets up the window tracker on it, takes the queue's records from then on
    // and queues 0x9012; false, nothing made, when the thread cannot start, one runs already or
    // creations are refused.
    bool create(Parts parts);
    // Cuts off a drag start's wait, lets the thread end (kStopMs), and deletes the tracker;
    // records left wait in the queue.
    void destroy();
    // For the plug-in's shutdown (any thread), before its window thread may be terminated:
    // creations are refused from now on, and one in progress is waited for, so that no
    // termination stops the window thread half-way through one. Creations are allowed again
    // once the window thread is gone.
    void refuseCreation();
    void allowCreation();
    // Whether the dispatcher runs and takes the queue's records (any thread).
    bool exists() const noexcept { return m_serving; }

    void handlePartitionMessage(const PartitionMessage& record) override;

    // The dispatcher thread's own parts, for its thread (and tests once it is idle).
    WindowsMgr* windows() const { return m_windows.get(); }
    const DragTracker& tracker() const { return m_tracker; }
    VMKThread* thread() const { return m_thread.get(); }

private:
    static constexpr DWORD kCreationPollMs = 1;

    bool createParts(Parts parts);
    void dragStart(HWND window, INT_PTR data);
    void dragMove(HWND window);
    void dragEnd(HWND window);
    void drop(HWND window);
    // The panel forgets its targets and window; the zone preview and the panel hide.
    void clearPanelTargets();
    // Waits until the cursor leaves `start`; false when the destruction cut the wait off.
    bool waitForCursorToLeave(POINT start, POINT& cursor);
    void showPanel(HWND window, POINT point, int direction);

    std::unique_ptr<VMKThread> m_thread;
    std::unique_ptr<WindowsMgr> m_windows;
    IDesktopPartition* m_partition = nullptr;
    IVMKService* m_service = nullptr;
    DragTracker m_tracker;
    // Whether the panel was shown since the dragged window's move/size start: only then does
    // the drag end drop the window on what the panel shows.
    bool m_panelShown = false;
    bool m_attached = false;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_serving{false}; // from a successful creation to the destruction
    std::atomic<bool> m_stopBegun{false}; // while a destruction stops the thread
    std::atomic<bool> m_creating{false};  // while create() runs
    std::atomic<bool> m_creationRefused{false};
};

} // namespace VMK
