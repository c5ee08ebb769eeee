#include "DPMsgDispatcher.h"

#include "DPDropRect.h"
#include "DPEditSnapshot.h"
#include "IDesktopPartition.h"
#include "WindowClassification.h"
#include "WindowsMgr.h"

#include <IVMKService.h>
#include <VMKThread.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace VMK {
namespace {

constexpr INT_PTR kLongestPauseMs = 3000;

HWND windowOf(INT_PTR value)
{
    return reinterpret_cast<HWND>(value);
}

SIZE sizeOf(const RECT& rect)
{
    return SIZE{rect.right - rect.left, rect.bottom - rect.top};
}

// Frees the message's heap record when its handler returns, whatever happened.
class RecordData {
public:
    explicit RecordData(const PartitionMessage& record) : m_record(record) {}
    ~RecordData() { freePartitionMessageData(m_record); }
    RecordData(const RecordData&) = delete;
    RecordData& operator=(const RecordData&) = delete;
    template <typename T>
    const T* as() const
    {
        return reinterpret_cast<const T*>(m_record.data);
    }

private:
    const PartitionMessage& m_record;
};

} // namespace

bool leftButtonCountsAsDown(IVMKService* service)
{
    SHORT state = GetAsyncKeyState(VK_LBUTTON);
    if (state == 0) {
        short serviceState = 0;
        if (service != nullptr)
            service->getAsyncKeyState(VK_LBUTTON, serviceState);
        state = serviceState == 0 ? static_cast<SHORT>(0x8000) : serviceState;
    }
    return (state & 0x8000) != 0;
}

DPMsgDispatcher::~DPMsgDispatcher()
{
    destroy();
}

DPMsgDispatcher& DPMsgDispatcher::process()
{
    static DPMsgDispatcher dispatcher;
    return dispatcher;
}

void DPMsgDispatcher::refuseCreation()
{
    m_creationRefused = true;
    while (m_creating)
        Sleep(kCreationPollMs);
}

void DPMsgDispatcher::allowCreation()
{
    // The window thread is gone: a creation it was terminated in will never end by itself.
    m_creating = false;
    m_creationRefused = false;
}

bool DPMsgDispatcher::create(Parts parts)
{
    // Announced before the refusal is read, and the refusal made before the announcement is
    // read, so that either this creation or the shutdown's wait sees the other.
    m_creating = true;
    const bool created = !m_creationRefused && createParts(std::move(parts));
    m_creating = false;
    return created;
}

bool DPMsgDispatcher::createParts(Parts parts)
{
    if (m_thread || parts.execute == nullptr || parts.partition == nullptr)
        return false;
    // The set-up below already changes the process's zone tables and editor model: a dispatcher
    // that would be refused makes nothing at all (the attachment below still decides).
    if (PartitionMessageQueue::process().servedByOther(this))
        return false;
    // Each part is the dispatcher's as soon as it exists, so that a destruction from another
    // thread, after this one was terminated half-way, still ends what was made.
    m_thread = std::make_unique<VMKThread>();
    if (!m_thread->start()) {
        m_thread.reset();
        return false;
    }
    m_stopping = false;
    m_partition = parts.partition;
    m_service = parts.service;
    m_windows = std::make_unique<WindowsMgr>(parts.product, parts.displays, parts.partition, parts.service,
                                             std::move(parts.panel));
    m_windows->setUp();
    m_attached = PartitionMessageQueue::process().attachDispatcher(parts.execute, m_thread.get(), this);
    if (!m_attached) {
        // Another dispatcher serves the process's queue.
        destroy();
        return false;
    }
    m_serving = true;
    queuePartitionMessage(kDispatcherReadyMessage, 0, 0, nullptr);
    return true;
}

void DPMsgDispatcher::destroy()
{
    m_serving = false;
    if (!m_thread)
        return;
    m_stopping = true;
    if (m_attached)
        PartitionMessageQueue::process().detachDispatcher();
    m_attached = false;
    if (m_stopBegun.exchange(true)) {
        // An earlier destruction was cut off by its own thread's termination while it stopped
        // the dispatcher's thread. That thread was told to end and does so after the job it runs,
        // which uses the plug-in and its displays: they go once this returns, so it is given the
        // patience the cut-off stop would have given it. One that still runs after that keeps
        // what it uses here allocated, and reachable, for the rest of the process.
        if (m_thread->waitUntilEnded(kCutOffStopMs)) {
            m_thread.reset();
            m_windows.reset();
        } else {
            static auto* abandoned = new std::vector<std::pair<std::unique_ptr<VMKThread>, std::unique_ptr<WindowsMgr>>>;
            abandoned->emplace_back(std::move(m_thread), std::move(m_windows));
        }
    } else {
        m_thread->stop(kStopMs);
        m_thread.reset();
        m_windows.reset();
    }
    m_tracker.reset();
    m_stopBegun = false;
}

void DPMsgDispatcher::handlePartitionMessage(const PartitionMessage& record)
{
    const RecordData data(record);
    if (!m_windows)
        return;
    WindowsMgr& windows = *m_windows;
    const HWND window = windowOf(record.value);
    switch (record.message) {
    case kApplyLayoutMessage:
        windows.applyLayout(static_cast<int>(record.value), static_cast<int>(record.data));
        break;
    case kResnapMessage:
        windows.resnap(static_cast<int>(record.value));
        break;
    case kBringToFrontMessage:
        windows.bringToFront(window);
        break;
    case kSnapToZoneMessage:
    case kSnapOrMaximiseMessage:
        windows.snap(window, record.data, record.message == kSnapOrMaximiseMessage);
        break;
    case kTitleBarMessage:
        windows.titleBarRequest(window, record.data);
        break;
    case kShowWindowMessage:
        ShowWindow(window, static_cast<int>(record.data));
        break;
    case kDragMoveMessage:
    case kDragMoveByPanelMessage:
        dragMove(window);
        break;
    case kDragStartMessage:
        dragStart(window, record.data);
        break;
    case kDragEndMessage:
        dragEnd(window);
        break;
    case kGridOverlaysMessage:
        windows.zones().hideGrids(static_cast<int>(record.value), static_cast<int>(record.data));
        break;
    case kPreviewZoneMessage:
        windows.zones().previewZone(record.data, record.data != 0 ? 1 : 0, window);
        break;
    case kEditGridsMessage:
        windows.zones().startEdit(static_cast<int>(record.value), static_cast<int>(record.data));
        break;
    case kPreviewDropMessage:
        if (const DPDropRect* rect = data.as<DPDropRect>())
            windows.zones().previewFractions(rect->left, rect->top, rect->monitor, rect->width, rect->height, window);
        break;
    case kSnapToDropMessage:
        if (const DPDropRect* rect = data.as<DPDropRect>())
            windows.snapToDrop(window, *rect);
        else
            windows.panel().hide();
        break;
    case kSaveEditMessage:
        if (const DPEditSnapshot* snapshot = data.as<DPEditSnapshot>())
            windows.zones().saveCustomLayouts(*snapshot);
        break;
    case kCloseEditorMessage:
        windows.zones().closeEditor();
        break;
    case kPlaceOnDropMessage:
        if (const DPDropRect* rect = data.as<DPDropRect>())
            windows.placeOnFractions(window, *rect);
        break;
    case kTopmostMessage:
        if (m_service != nullptr)
            m_service->setTopmost(window, record.data != 0);
        break;
    case kUndoMessage:
        windows.undo();
        break;
    case kPauseMessage:
        if (record.value > 0)
            Sleep(static_cast<DWORD>(std::min(record.value, kLongestPauseMs)));
        break;
    case kMonitorsChangedMessage:
    case kDisplaysChangedMessage:
        windows.monitorsChanged();
        break;
    case kSnappingFlagMessage:
        windows.setSnapping(record.value != 0);
        break;
    default:
        // Not the engine's.
        break;
    }
}

bool DPMsgDispatcher::waitForCursorToLeave(POINT start, POINT& cursor)
{
    // No time limit: a press and release without a move keeps the drag start here until the
    // cursor moves. Only the dispatcher's destruction cuts it off.
    for (;;) {
        if (m_stopping)
            return false;
        if (GetCursorPos(&cursor) && (cursor.x != start.x || cursor.y != start.y))
            return true;
        Sleep(kCursorPollMs);
    }
}

void DPMsgDispatcher::dragStart(HWND window, INT_PTR data)
{
    WindowsMgr& windows = *m_windows;
    if (!windows.snapping() || !isSnappableWindow(window))
        return;
    m_panelShown = false;
    SendToPanel& panel = windows.panel();
    const HWND named = windowOf(data);
    if (named != nullptr && named != panel.currentWindow())
        panel.setCurrentWindow(named);
    POINT start{};
    GetCursorPos(&start);
    RECT before{};
    GetWindowRect(window, &before);
    m_tracker.begin(window, start, POINT{before.left, before.top});
    POINT cursor{};
    if (!waitForCursorToLeave(start, cursor)) {
        m_tracker.reset();
        return;
    }
    RECT after{};
    GetWindowRect(window, &after);
    const SIZE sizeBefore = sizeOf(before);
    const SIZE sizeAfter = sizeOf(after);
    if (sizeBefore.cx != sizeAfter.cx || sizeBefore.cy != sizeAfter.cy) {
        m_tracker.reset(); // a resize by the border
        return;
    }
    if (!leftButtonCountsAsDown(m_service)) {
        m_tracker.reset();
        return;
    }
    const int direction = m_tracker.update(cursor, true);
    if (m_tracker.state() == DragTracker::kMoving)
        showPanel(window, m_tracker.start(), direction);
    windows.restorePreSnapSize(window);
    panel.setCurrentWindow(window);
}

void DPMsgDispatcher::dragMove(HWND window)
{
    WindowsMgr& windows = *m_windows;
    if (!windows.snapping() || !isSnappableWindow(window))
        return;
    POINT cursor{};
    GetCursorPos(&cursor);
    if (m_tracker.state() == DragTracker::kStarted) {
        const int direction = m_tracker.update(cursor, false);
        if (m_tracker.state() == DragTracker::kMoving)
            showPanel(window, cursor, direction);
    } else if (m_tracker.state() == DragTracker::kMoving) {
        windows.panel().follow(cursor);
    }
}

void DPMsgDispatcher::showPanel(HWND window, POINT point, int direction)
{
    SendToPanel& panel = m_windows->panel();
    panel.ensureWindows();
    panel.showForDrag(window, point, direction);
    m_panelShown = true;
}

void DPMsgDispatcher::dragEnd(HWND window)
{
    WindowsMgr& windows = *m_windows;
    m_tracker.reset();
    windows.panel().hide();
    const bool panelShown = std::exchange(m_panelShown, false);
    if (!windows.snapping() || !isSnappableWindow(window)) {
        // A window gone during the drag is dropped nowhere, and the zone it hovered in the
        // panel stays previewed on the screen no longer.
        windows.panel().resetTargets();
        windows.panel().setCurrentWindow(nullptr);
        if (panelShown)
            queuePartitionMessage(kPreviewZoneMessage, 0, 0, nullptr);
        return;
    }
    // A title-bar click, a border resize or a move that never showed the panel: its last place
    // and hovered zone are not where the user aimed.
    if (panelShown)
        drop(window);
    else
        clearPanelTargets();
    windows.forgetIfMovedAway(window);
    windows.panel().setCurrentWindow(nullptr);
    windows.panel().refresh();
}

void DPMsgDispatcher::drop(HWND window)
{
    SendToPanel& panel = m_windows->panel();
    POINT cursor{};
    GetCursorPos(&cursor);
    const SendToPanel::DropTarget target = panel.dropTarget(cursor);
    const INT_PTR value = reinterpret_cast<INT_PTR>(window);
    switch (target.kind) {
    case SendToPanel::DropKind::Span:
        queuePartitionMessage(kSnapToDropMessage, value, reinterpret_cast<INT_PTR>(new DPDropRect(target.fractions)),
                              window);
        break;
    case SendToPanel::DropKind::Edge:
        queuePartitionMessage(kPlaceOnDropMessage, value, reinterpret_cast<INT_PTR>(new DPDropRect(target.fractions)),
                              window);
        break;
    case SendToPanel::DropKind::Zone:
        m_partition->snapWindow(target.monitor, target.zone, target.region, window, 0);
        break;
    case SendToPanel::DropKind::None:
        break;
    }
    clearPanelTargets();
}

void DPMsgDispatcher::clearPanelTargets()
{
    SendToPanel& panel = m_windows->panel();
    panel.resetTargets();
    panel.setCurrentWindow(nullptr);
    queuePartitionMessage(kPreviewZoneMessage, 0, 0, nullptr);
    panel.hide();
}

} // namespace VMK
