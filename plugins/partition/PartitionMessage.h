#pragma once
// One partition message: a request to the snapping engine, copied by value into the process's
// queue and handled on the dispatcher's thread, one at a time and in queueing order.
#include <windows.h>

#include <cstdint>

namespace VMK {

// The partition's messages; the dispatcher handles 0x9001 to 0x9027.
enum PartitionMessageId : int32_t {
    kApplyLayoutMessage = 0x9001,
    kResnapMessage = 0x9002,
    kGridOverlaysMessage = 0x9003,
    kBringToFrontMessage = 0x9004,
    kPreviewZoneMessage = 0x9006,
    kSnapToZoneMessage = 0x9007,
    kTitleBarMessage = 0x9008,
    kEditGridsMessage = 0x9009,
    kShowWindowMessage = 0x9010,
    kTitleBarMenuMessage = 0x9011,
    kDispatcherReadyMessage = 0x9012, // queued once the dispatcher takes records
    kDragMoveMessage = 0x9017,
    kDragStartMessage = 0x9018,
    kDragEndMessage = 0x9019,
    kDragMoveByPanelMessage = 0x901A,
    kPreviewDropMessage = 0x901C,  // data: a DPDropRect the handler frees
    kSnapToDropMessage = 0x901D,   // data: a DPDropRect the handler frees
    kPlaceOnDropMessage = 0x901E,  // data: a DPDropRect the handler frees
    kSaveEditMessage = 0x901F,     // data: a DPEditSnapshot the handler frees
    kTopmostMessage = 0x9020,
    kUndoMessage = 0x9021,
    kPauseMessage = 0x9022,
    kSnapOrMaximiseMessage = 0x9023,
    kMonitorsChangedMessage = 0x9024,
    kDisplaysChangedMessage = 0x9025,
    kSnappingFlagMessage = 0x9026,
    kCloseEditorMessage = 0x9027,
};

// The fields in their order. `value` and `data` are pointer-sized because data carries heap
// records to the dispatcher; on 32-bit Windows the record keeps its 24 bytes.
struct PartitionMessage {
    int32_t size;      // sizeof(PartitionMessage)
    HWND window;       // a window handle or null
    int32_t message;   // PartitionMessageId
    int32_t reserved;  // 0
    INT_PTR value;
    INT_PTR data;      // an int, or a record the handler frees
};
static_assert(sizeof(void*) != 4 || sizeof(PartitionMessage) == 24, "the 32-bit record is 24 bytes");

// The zone parameter of a snap: monitor number, zone number (from 1; 0 the whole monitor) and
// the flags byte that narrows the zone to a half or a quarter.
constexpr INT_PTR zoneParameter(int monitor, int zone, int flags)
{
    return (static_cast<INT_PTR>(monitor & 0xFF) << 8) | (zone & 0xFF) | (static_cast<INT_PTR>(flags & 0xFF) << 16);
}

// The monitor number a zone parameter names.
constexpr int monitorOfZone(INT_PTR zoneParameter)
{
    return static_cast<int>((zoneParameter >> 8) & 0xFF);
}

// The same zone parameter naming another monitor.
constexpr INT_PTR withMonitor(INT_PTR zoneParameter, int monitor)
{
    return (zoneParameter & ~static_cast<INT_PTR>(0xFF00)) | (static_cast<INT_PTR>(monitor & 0xFF) << 8);
}

// Frees the heap record a message of 0x901C to 0x901F carries; nothing for other messages.
void freePartitionMessageData(const PartitionMessage& record);

} // namespace VMK
