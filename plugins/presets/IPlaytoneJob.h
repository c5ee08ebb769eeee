#pragma once
// The work of the colour-mode settings jobs, done on the preset plug-in's thread.
#include <list>
#include <string>

namespace VMK {

class IWorkToken;

class IPlaytoneJob {
public:
    virtual ~IPlaytoneJob() = default;
    // Reads the codes from the monitor into the DDC/CI cache, then publishes "evt.playtone.update".
    virtual bool updateValues(int display, const std::list<int>& codes, IWorkToken* token) = 0;
    // Writes the monitor's current colour-mode settings to a ".txml" file.
    virtual bool exportFile(int display, const std::wstring& path, IWorkToken* token) = 0;
    // Writes each (value << 16) | code to the monitor in order.
    virtual bool importValues(int display, const std::list<int>& packed, IWorkToken* token) = 0;
};

} // namespace VMK
