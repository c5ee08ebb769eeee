#pragma once
// The presets plug-in (id 5): keeps every display's presets and current preset name, reads and
// writes the display preset files, and runs every lengthy preset operation as a job on its own
// thread. It starts once the displays (3) and DDC/CI (2) plug-ins run, with a load of every
// active display's file, and loads them again after every change of the set of displays.
#include "DisplayPresets.h"
#include "IPreset.h"
#include "IPresetJob.h"
#include "PresetFileEventArgs.h"
#include "PresetSaveRefusedEventArgs.h"

#include <LockedMap.h>
#include <MapLock.h>
#include <PlugInBase.h>
#include <PluginJobThread.h>
#include <SaveAnswer.h>
#include <StoreFileRead.h>
#include <WaitingChanges.h>

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace VMK {

class IDdc;
class IDisplay;
class IStorage;

class PresetPlugin : public PlugInBase, public IPreset, public IPresetJob {
public:
    // The multi-display jobs' table: displays, and entries per display.
    static constexpr int kTableDisplays = 8;
    static constexpr int kTableEntries = 128;
    static constexpr int kThreadStopMs = 2000;
    static constexpr const wchar_t* kFileExtension = L".preset";

    explicit PresetPlugin(IProduct* product);
    ~PresetPlugin() override;
    PresetPlugin(const PresetPlugin&) = delete;
    PresetPlugin& operator=(const PresetPlugin&) = delete;

    void onPluginEvent(int pluginId, int state) override;
    void onDataEvent(int id, DataEventArgs* args) override;
    bool getName(std::wstring& name) override;
    void init() override;
    // Cancels the running jobs, lets the queued file writes and a last write of each file whose
    // changes wait finish, and ends the thread, so that no job outlives the plug-ins it calls.
    void shutdown() override;

    // Writes the pairs in order, waiting for each write; false when cancelled or without DDC/CI.
    virtual bool applyPairs(int display, const VcpPairs& pairs, IWorkToken* token);
    // Reads the codes in order; a user colour preset also brings its three gains.
    virtual bool readPairs(int display, const std::list<int>& codes, VcpPairs& pairs, IWorkToken* token);
    virtual bool isUserColorPreset(int code, int value);
    // The codes a saved preset holds.
    virtual bool getPresetCodes(int display, std::list<int>& codes);
    // Applies each listed display's default preset.
    virtual void applyDefaults(IWorkToken* token, const std::list<int>& displays);

    // IPresetJob
    void savePreset(int display, const std::wstring& name, IWorkToken* token) override;
    void loadPreset(int display, const std::wstring& name, IWorkToken* token) override;
    void savePresetForDisplays(const std::list<int>& displays, const std::wstring& name, IWorkToken* token) override;
    void loadPresetForDisplays(const std::list<int>& displays, const std::wstring& name, IWorkToken* token) override;
    void loadAll(IWorkToken* token) override;
    [[nodiscard]] bool saveFile(int display, IWorkToken* token) override;

    // IPreset
    void getCurrentPreset(int display, std::wstring& name) override;
    bool setCurrentPreset(int display, const std::wstring& name) override;
    bool getPresetNames(int display, std::list<std::wstring>& names) override;
    bool getUserPresetNames(int display, std::list<std::wstring>& names) override;
    bool hasPreset(int display, const std::wstring& name) override;
    bool save(int display, const std::wstring& name) override;
    bool remove(int display, const std::wstring& name) override;
    bool load(int display, const std::wstring& name) override;
    bool setPairs(int display, const std::wstring& name, const VcpPairs& pairs) override;
    int getProgress() override;
    bool setDefaultPreset(int display, const std::wstring& name) override;
    bool getDefaultPreset(int display, std::wstring& name) override;
    bool isDefaultPreset(int display, const std::wstring& name) override;
    bool isLoaded(int display) override;
    void saveFile(int display) override;
    bool reserved(int first, int second, int third) override;
    [[nodiscard]] bool importFile(const std::wstring& path, int display) override;
    bool exportPresets(const std::wstring& path, const std::list<std::wstring>& names, int display) override;
    [[nodiscard]] bool removePresets(const std::list<std::wstring>& names, int display) override;
    void post(std::shared_ptr<IVMKJob> job, std::shared_ptr<WorkOperation>* token) override;
    void cancelJobs() override;

    // Data events beyond the preset jobs' own: an import that found no presets file, a save the
    // monitor's presets had no room for, and the outcome of an export.
    static constexpr const wchar_t* kImportFailedKey = L"import_job_failed";
    static constexpr const wchar_t* kSaveRefusedKey = PresetSaveRefusedEventArgs::kKey;
    // What became of a write of a display's file (PresetFileEventArgs).
    static constexpr const wchar_t* kFileOutcomeKey = PresetFileEventArgs::kKey;
    static constexpr const wchar_t* kExportDoneKey = L"export_job_completed";
    static constexpr const wchar_t* kExportFailedKey = L"export_job_failed";

    // What became of the last write of the display's file: waiting while changes wait for it
    // (beside it, or in memory only); written when none was made or none waits.
    SaveAnswer fileAnswer(int display);
    // Whether a change of the display's presets waits for its file, held by another program.
    bool isSaveWaiting(int display) { return fileAnswer(display).isWaiting(); }

protected:
    IDdc* ddc() const noexcept { return m_ddc; }
    IDisplay* displays() const noexcept { return m_displays; }
    // Display 0 as the current display's id.
    int resolve(int display);
    bool presetsOf(int display, DisplayPresets& presets) const { return m_presets.get(display, presets); }
    void storePresets(int display, const DisplayPresets& presets) { m_presets.set(display, presets); }
    void publish(const wchar_t* key);

private:
    // A display preset file of this run, kept for the whole run (a monitor away keeps the changes
    // that wait for its file): the keeper of those changes, and the outcome of its last write.
    struct PresetFile {
        explicit PresetFile(const std::wstring& path) : changes(L"PresetPlugin", path) {}
        WaitingChanges changes;
        SaveAnswer told = SaveAnswer::written(); // guarded by m_filesLock
    };

    // The jobs' work on files, on the plug-in's thread.
    void importNow(std::wstring path, int display);
    void exportNow(std::wstring path, std::list<std::wstring> names, int display);
    void removeNow(std::list<std::wstring> names, int display);
    // Ends a refused save: the page is told why.
    void refuseSave(IWorkToken* token, const wchar_t* reason);
    // Reads the display's file into `presets` (untouched unless Read); a file that does not
    // parse is set aside first (Absent), one that cannot be read, or holds more than a monitor
    // keeps and cannot be copied aside, is left as it is (Held).
    StoreFileRead readFile(const std::wstring& path, DisplayPresets& presets);
    // The keeper of the changes that wait for the file at `path`, made at its first use.
    WaitingChanges& changesOf(const std::wstring& path);
    // The keeper of the display's file; null when the file cannot be named.
    WaitingChanges* changesOfDisplay(int display);
    // The display's set becomes its file as read (a new set when it cannot be read) with the
    // changes that wait for it made on it; `made` counts them. What the read found.
    StoreFileRead loadDisplay(int display, const std::wstring& path, WaitingChanges& changes, size_t& made);
    // The display's set becomes `presets` (the file as read, unless `fileRead` is false) with the
    // changes that wait for the file made on them; the number made.
    size_t showWithWaiting(int display, const std::wstring& path, WaitingChanges& changes, DisplayPresets presets,
                           bool fileRead);
    // Writes the display's file from its set, reading the file first when the last load could
    // not; `copied` is set to the keeper's mark of the set written. A file another program holds
    // keeps the changes waiting; another failure is refused with its reason, and changes that
    // already wait for the file go on waiting.
    [[nodiscard]] SaveAnswer writeFile(int display, WaitingChanges::Mark* copied = nullptr);
    // Writes the file of a monitor that is away: the file as read with the changes that wait
    // for it; what it cannot take waits on.
    [[nodiscard]] SaveAnswer writeAway(const std::wstring& path, WaitingChanges& changes);
    // The write a person's change asked for: refused, the display's set goes back to what its
    // file holds; the outcome is published either way.
    SaveAnswer saveAsked(int display);
    // The keeper's retry and last write at exit for the file at `path`, on the plug-in's thread.
    void writeWaiting(const std::wstring& path);
    // After a refused write that held the changes up to `refused`: those not told waiting are
    // dropped, and the display's set is what its file holds with the changes that wait for it.
    void returnToFile(int display, WaitingChanges::Mark refused);
    // Records the outcome of a write of the display's file; published when a person asked for
    // the write (`asked`) or when it differs from the last one told.
    void tell(const std::wstring& path, int display, SaveAnswer answer, bool asked);
    // The last write of each file whose changes wait, at exit.
    void writeBeforeExit();
    // The display whose file is at `path` among those shown; 0 when its monitor is away.
    int shownDisplayOf(const std::wstring& path);
    // The display's preset file; empty when it cannot be named.
    std::wstring filePath(int display);
    // The jobs may still call the DDC/CI and displays plug-ins.
    bool dependenciesUsable() const { return !m_dependenciesGone.load(); }
    void cancelRunningJobs();
    void postLoadAll();
    // Posts a job, keeping its operation in `kept` after cancelling the one kept there before.
    void postReplacing(std::shared_ptr<IVMKJob> job, std::shared_ptr<WorkOperation>& kept);
    void setProgress(IWorkToken* token, int progress);
    IStorage* storage();

    LockedMap<int, std::wstring> m_currentPresets; // display id -> current preset name
    LockedMap<int, DisplayPresets> m_presets;      // display id -> its presets
    LockedMap<int, std::wstring> m_filePaths;      // display id -> its file, once resolved
    std::mutex m_filesLock;                        // guards m_files and each file's outcome told
    std::map<std::wstring, std::unique_ptr<PresetFile>> m_files; // by path; never removed in a run
    IDdc* m_ddc = nullptr;                         // the DDC/CI plug-in; not owned
    IDisplay* m_displays = nullptr;                // the displays plug-in; not owned
    // The jobs' thread; other plug-ins' threads and the pages post to it while it stops.
    PluginJobThread m_jobs;
    mutable MapLock m_tokenLock;                   // guards the three operations below
    std::shared_ptr<WorkOperation> m_saveToken;    // the last save job
    std::shared_ptr<WorkOperation> m_loadToken;    // the last load job
    std::shared_ptr<WorkOperation> m_loadAllToken; // the last load-all job
    // Set once the DDC/CI or displays plug-in stops: from then on no job calls them.
    std::atomic<bool> m_dependenciesGone{false};
};

} // namespace VMK
