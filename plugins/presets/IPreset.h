#pragma once
// The presets of every display as the colour-mode settings and the pages use them (cast from
// plug-in 5). Display 0 means the current display; any other value is a display id.
#include "DisplayPresets.h"

#include <IVMKJob.h>
#include <WorkOperation.h>

#include <list>
#include <memory>
#include <string>

namespace VMK {

class IPreset {
public:
    virtual ~IPreset() = default;
    // "Factory Default" when no preset was recorded for the display.
    virtual void getCurrentPreset(int display, std::wstring& name) = 0;
    virtual bool setCurrentPreset(int display, const std::wstring& name) = 0;
    virtual bool getPresetNames(int display, std::list<std::wstring>& names) = 0;
    virtual bool getUserPresetNames(int display, std::list<std::wstring>& names) = 0;
    virtual bool hasPreset(int display, const std::wstring& name) = 0;
    // Saves the monitor's values under the name on the plug-in's thread; a newer save cancels it.
    virtual bool save(int display, const std::wstring& name) = 0;
    // Removes the name from the set (never "Factory Default"); the file is not written.
    virtual bool remove(int display, const std::wstring& name) = 0;
    // Applies the preset on the plug-in's thread; a newer save or load cancels it.
    virtual bool load(int display, const std::wstring& name) = 0;
    // False, and nothing changed, where the display's presets have no room for them.
    virtual bool setPairs(int display, const std::wstring& name, const VcpPairs& pairs) = 0;
    // Progress of the running save, else of the running load; -1 when neither runs.
    virtual int getProgress() = 0;
    // Names the preset applied at every load and writes the display's file (its outcome is
    // published as saveFile's is).
    virtual bool setDefaultPreset(int display, const std::wstring& name) = 0;
    virtual bool getDefaultPreset(int display, std::wstring& name) = 0;
    virtual bool isDefaultPreset(int display, const std::wstring& name) = 0;
    virtual bool isLoaded(int display) = 0;
    // Writes the display's file on the plug-in's thread; what became of the write is published
    // as "preset_file_outcome" (a refused write takes the set back to what the file holds).
    virtual void saveFile(int display) = 0;
    virtual bool reserved(int first, int second, int third) = 0;
    // Imports the file's presets on the plug-in's thread (true: the import was posted); the file
    // is not written: a saveFile after it keeps them, and tells what became of them.
    [[nodiscard]] virtual bool importFile(const std::wstring& path, int display) = 0;
    virtual bool exportPresets(const std::wstring& path, const std::list<std::wstring>& names, int display) = 0;
    // Removes the names on the plug-in's thread, then publishes "PresetChanged" (true: posted);
    // the file is not written: a saveFile after it does, and tells what became of the removal.
    [[nodiscard]] virtual bool removePresets(const std::list<std::wstring>& names, int display) = 0;
    // Runs the job on the plug-in's thread.
    virtual void post(std::shared_ptr<IVMKJob> job, std::shared_ptr<WorkOperation>* token) = 0;
    // Cancels the save and the apply under way or queued: an apply writes nothing after the value
    // the monitor is being given, a save keeps what it read so far.
    virtual void cancelJobs() = 0;
};

} // namespace VMK
