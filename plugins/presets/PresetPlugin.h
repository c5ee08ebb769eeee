#pragma once
// The presets plug-in (id 5): keeps every display's presets and current preset name, reads and
// writes the display preset files, and runs every lengthy preset operation as a job on its own
// thread. It starts once the displays (3) and DDC/CI (2) plug-ins run, with a load of every
// active display's file, and loads them again after every change of the set of displays.
#include "DisplayPresets.h"
#include "IPreset.h"
#include "IPresetJob.h"
#include "PresetFileWrite.h"
#include "PresetRetryTimer.h"
#include "PresetSaveRefusedEventArgs.h"

#include <LockedMap.h>
#include <LockedSet.h>
#include <MapLock.h>
#include <PlugInBase.h>
#include <PluginJobThread.h>
#include <StoreFileRead.h>

#include <atomic>
#include <list>
#include <memory>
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
    // Changes that wait for a file another program holds are tried again this often, so that
    // they reach it within this long of its release.
    static constexpr UINT kRetryIntervalMs = 3000;
    static constexpr UINT kRetryTimerId = 0x7005;
    // Beside a file still held at exit: the changes that waited for it, in the file's own form,
    // put on the file as read at the next start and removed once it is written.
    static constexpr const wchar_t* kPendingExtension = L".pending";

    explicit PresetPlugin(IProduct* product);
    ~PresetPlugin() override;
    PresetPlugin(const PresetPlugin&) = delete;
    PresetPlugin& operator=(const PresetPlugin&) = delete;

    void onPluginEvent(int pluginId, int state) override;
    void onDataEvent(int id, DataEventArgs* args) override;
    bool getName(std::wstring& name) override;
    void init() override;
    // Cancels the running jobs, lets the queued file writes and a last save of the changes that
    // wait for a held file finish, and ends the thread, so that no job outlives the plug-ins it
    // calls.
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
    bool importFile(const std::wstring& path, int display) override;
    bool exportPresets(const std::wstring& path, const std::list<std::wstring>& names, int display) override;
    bool removePresets(const std::list<std::wstring>& names, int display) override;
    void post(std::shared_ptr<IVMKJob> job, std::shared_ptr<WorkOperation>* token) override;
    void cancelJobs() override;

    // Data events beyond the preset jobs' own: an import that found no presets file, a save the
    // monitor's presets had no room for, and the outcome of an export.
    static constexpr const wchar_t* kImportFailedKey = L"import_job_failed";
    static constexpr const wchar_t* kSaveRefusedKey = PresetSaveRefusedEventArgs::kKey;
    // A change began to wait for a file another program holds; the changes a file waited for
    // were written.
    static constexpr const wchar_t* kFileWaitingKey = L"preset_file_waiting";
    static constexpr const wchar_t* kFileWrittenKey = L"preset_file_written";
    static constexpr const wchar_t* kExportDoneKey = L"export_job_completed";
    static constexpr const wchar_t* kExportFailedKey = L"export_job_failed";

    // Whether a change of the display's presets waits for its file, held by another program.
    bool isSaveWaiting(int display);

protected:
    IDdc* ddc() const noexcept { return m_ddc; }
    IDisplay* displays() const noexcept { return m_displays; }
    // Display 0 as the current display's id.
    int resolve(int display);
    bool presetsOf(int display, DisplayPresets& presets) const { return m_presets.get(display, presets); }
    void storePresets(int display, const DisplayPresets& presets) { m_presets.set(display, presets); }
    void publish(const wchar_t* key);

private:
    // The jobs' work on files, on the plug-in's thread.
    void importNow(std::wstring path, int display);
    void exportNow(std::wstring path, std::list<std::wstring> names, int display);
    void removeNow(std::list<std::wstring> names, int display);
    // Reads the display's file into `presets` (untouched unless Read); a file that does not
    // parse is set aside first (Absent), one that cannot be read, or holds more than a monitor
    // keeps and cannot be copied aside, is left as it is (Held).
    StoreFileRead readFile(const std::wstring& path, DisplayPresets& presets);
    // When the file at `path` could not be read before, reads it again and puts the presets the
    // session changed meanwhile (`presets`, which then holds the outcome) on what it holds;
    // false, logged, while it still cannot be read.
    bool readHeldFile(const std::wstring& path, DisplayPresets& presets);
    // Writes `presets` to `path`, on what the file holds when it could not be read before
    // (`presets` then holds the outcome); a write that cannot be made now is put off.
    [[nodiscard]] PresetFileWrite writeSet(const std::wstring& path, DisplayPresets& presets);
    // The display's file written from its set.
    [[nodiscard]] PresetFileWrite writeFile(int display);
    // The put-off saves (PresetPluginPutOff.cpp): a file whose change waits is tried again on
    // the retry timer, at exit, and at the next start from its side file.
    void putOff(const std::wstring& path);
    void noLongerWaiting(const std::wstring& path);
    void retryPutOffSaves();
    void writeWaitingChanges();
    // Ends a refused save: the page is told why.
    void refuseSave(IWorkToken* token, const wchar_t* reason);
    void saveBeforeExit();
    // Keeps the session's presets of a monitor away after a reload, by file, until written.
    void keepAway(const std::wstring& path, const DisplayPresets& session);
    // Adds the presets of the file's side file, left by an earlier run, to `session`; true
    // when there was one.
    bool takeSideFile(const std::wstring& path, DisplayPresets& session);
    // The session's presets and default name put on a set read from the file at `path`; those
    // that find no room there are counted in the log.
    static void takeSessionPresets(const std::wstring& path, const DisplayPresets& session, DisplayPresets& stored);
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
    // Files that could not be read at the last load: each display's set holds only what the
    // session changed, and its file is not saved over until it has been read again.
    LockedSet<std::wstring> m_heldFiles;
    // Files whose changes wait because another program holds them.
    LockedSet<std::wstring> m_waitingFiles;
    // The session's presets of held files whose monitors the last load did not find, by file.
    LockedMap<std::wstring, DisplayPresets> m_awaySets;
    PresetRetryTimer m_retry;
    std::atomic<bool> m_retryArmed{false}; // a retry is on the timer or about to run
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
