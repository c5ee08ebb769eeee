#pragma once
// The root of the display SDK: initialised with an application name, it owns the displays the
// drivers found and a cursor over them, and reports which drivers produced them.
#include "DriverInfo.h"
#include "SdkDisplayInterface.h"

#include <string>
#include <vector>

namespace VMKSDK {

class IVMKDisplaySystem {
public:
    virtual ~IVMKDisplaySystem() = default;
    // Creates the SDK's process-wide services (loggers, display cache, capabilities reader) for
    // an application name of at most 24 characters (longer names are cut). Answers 1.
    virtual int Initialize(const char* applicationName) = 0;
    // Frees the services and the object itself.
    virtual void Release() = 0;
    // Appends the names of the drivers that produced displays; true when one was appended.
    virtual bool GetDriverNames(std::vector<std::string>& names) = 0;
    // Copies the names' characters (no terminator: the caller zeroes the entries) into entries
    // of 200 bytes, at most `count` of them; `count` becomes the number of names. True when
    // there is a name.
    virtual bool GetDriverNameArray(char (*names)[200], int& count) = 0;
    // The current driver's description; 0 before the first enumeration.
    virtual int GetDriverInfo(sDriverInfo* info) = 0;
    virtual IDisplay* GetNextDisplay() = 0;
    virtual IDisplay* GetPreviousDisplay() = 0;
    virtual IDisplay* GetFirstDisplay() = 0;
    virtual IDisplay* GetLastDisplay() = 0;
    virtual IDisplay* GetCurrentDisplay() = 0;
    // 1 with the number of displays; 0 with `count` untouched when there is none.
    virtual int GetDisplayCount(int& count) = 0;
    // 1 and the cursor on the display when it is in the map; else 0.
    virtual int SelectDisplay(IDisplay* display) = 0;
    // The display of that port and driver family (the cursor moves there), or null.
    virtual IDisplay* FindDisplay(unsigned port, int driverType) = 0;
    // Removes the displays of a driver family; 1 when one was removed or none is left.
    virtual int RemoveDisplaysOfType(int driverType) = 0;
};

} // namespace VMKSDK
