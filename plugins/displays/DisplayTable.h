#pragma once
// Questions about one set of display records: which display an argument names, which screen a
// display belongs to, where it stands among the active displays and screens, and which record
// carries an identity. Works on a copy of the record map that the caller took under its lock.
//
// A screen is one display source of Windows. Several active monitors on one source form a
// clone group; the group's screen is named by the id of its first active display.
#include "DisplayId.h"

#include <DisplayInfo.h>

#include <list>
#include <string>
#include <vector>

namespace VMK {

class DisplayTable {
public:
    explicit DisplayTable(DisplayRecordMap records) : records_(std::move(records)) {}

    const DisplayRecordMap& records() const noexcept { return records_; }
    // The record of an id, or null.
    const DisplayInfo* find(DWORD id) const;
    bool isActive(DWORD id) const;

    // The ids of the active displays, ascending.
    std::vector<DWORD> activeIds() const;

    // The display an argument names: 0 the current display, 1 to 0xFFFF the n-th active display
    // (the current display when there are fewer), any larger value that id unchanged (whether
    // or not such a display exists). Answers 0 where the argument names the current display,
    // which the caller knows.
    DWORD resolve(DWORD argument) const;

    // The screen id of a display: the first active display, ascending, whose clone group lists
    // it; its own id when no group lists it.
    DWORD screenOf(DWORD id) const;
    // The active records, each clone group replaced by one copy of its screen's record where
    // the group's first member stands.
    std::list<DisplayInfo> screens() const;

    // 1-based position among the active displays; 1 when the display is not active; a value
    // below 0x10000 (no display) unchanged.
    int displayIndex(DWORD id) const;
    // 1-based position of the display's screen among screens(); 1 when not found.
    int screenIndex(DWORD id) const;
    // The screen at a 1-based position (0 counts as 1); 0 beyond the list.
    DWORD screenId(int index) const;

    // The first record (active only unless `all`) with this identity; 0 for an empty text or none.
    DWORD findByUid(const std::wstring& uid, bool all) const;
    // The first active record with this model id and serial; with `all`, else the first inactive
    // one; 0 for none.
    DWORD findByModelSerial(const std::wstring& modelId, const std::wstring& serial, bool all) const;

    // The identity of a record.
    static std::wstring uidOf(const DisplayInfo& record);

private:
    DisplayRecordMap records_;
};

} // namespace VMK
