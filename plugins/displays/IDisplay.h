#pragma once
// The displays plug-in as other plug-ins see it (plug-in 3, reached through IProduct::getPlugin
// and a cast): the records of the monitors Windows reports and their identities. Operations
// run on the caller's thread and hand out copies.
#include <DisplayInfo.h>

#include <list>
#include <string>

namespace VMK {

class IDisplay {
public:
    virtual ~IDisplay() = default;

    // The identity (UID) of a record: per-display settings are kept under it.
    virtual void getUid(const DisplayInfo& record, std::wstring& uid) = 0;
    // A copy of a display's record; false when there is none for it.
    virtual bool getDisplayInfo(int display, DisplayInfo& record) = 0;
    // Copies of the active displays' records, ascending id; the list is cleared first.
    virtual bool getActiveDisplayInfos(std::list<DisplayInfo>& records) = 0;
};

} // namespace VMK
