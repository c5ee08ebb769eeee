#pragma once
// The work of the preset jobs, done on the preset plug-in's own thread.
#include <list>
#include <string>

namespace VMK {

class IWorkToken;

class IPresetJob {
public:
    virtual ~IPresetJob() = default;
    // Stores the monitor's current values under `name` and writes the display's file.
    virtual void savePreset(int display, const std::wstring& name, IWorkToken* token) = 0;
    // Writes the preset's pairs to the monitor.
    virtual void loadPreset(int display, const std::wstring& name, IWorkToken* token) = 0;
    // savePreset and loadPreset for up to eight displays at once, value by value.
    virtual void savePresetForDisplays(const std::list<int>& displays, const std::wstring& name, IWorkToken* token) = 0;
    virtual void loadPresetForDisplays(const std::list<int>& displays, const std::wstring& name, IWorkToken* token) = 0;
    // Reads every active display's file, then applies each display's default preset.
    virtual void loadAll(IWorkToken* token) = 0;
    // Writes the display's preset file; false when nothing was written.
    [[nodiscard]] virtual bool saveFile(int display, IWorkToken* token) = 0;
};

} // namespace VMK
