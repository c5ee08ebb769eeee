#pragma once
// Display ids and the rule that lets one number name either a display or a position.
//
// A display id is (monitor number << 16) | adapter number, both counted from 1 in the order of
// the display-device enumeration; the one display of a remote-session adapter is
// 0x10000 | adapter number. So every display id is at least 0x10000, and a smaller argument
// can mean "the current display" (0) or "the n-th active display" (1 to 0xFFFF).
#include <windows.h>

#include <map>

namespace VMK {

class DisplayInfo;

// Display id -> record, ascending id.
using DisplayRecordMap = std::map<DWORD, DisplayInfo>;

constexpr DWORD kFirstDisplayId = 0x10000;

// The id of monitor `monitorNumber` under adapter `adapterNumber` (adapter number cut to 16 bits).
constexpr DWORD makeDisplayId(DWORD monitorNumber, DWORD adapterNumber)
{
    return monitorNumber << 16 | (adapterNumber & 0xFFFF);
}

// The id of a remote-session adapter's one display.
constexpr DWORD remoteDisplayId(DWORD adapterNumber)
{
    return makeDisplayId(1, adapterNumber);
}

// Values below 0x10000 are never display ids.
constexpr bool isDisplayId(DWORD value)
{
    return value >= kFirstDisplayId;
}

} // namespace VMK
