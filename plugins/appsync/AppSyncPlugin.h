#pragma once
// The application-sync plug-in (id 0): follows the foreground application and has its action
// engine apply the colour mode stored for it on the displays its window covers, restores the
// desktop action on the desktop, and keeps the list of applications through the store.
//
// Threads: events arrive on the firing thread and only post; the start, every poll, load, save,
// removal and filter change run on the plug-in's own job thread; IAppSync calls come from the
// main thread. Flags are atomic; the store and each set have their own lock.
#include "AppFilterList.h"
#include "IAppSync.h"
#include "IAppSyncAction.h"
#include "IAppSyncFiles.h"
#include "SaveAnswer.h"

#include <IDisplay.h>
#include <IStorage.h>
#include <MapLock.h>
#include <PlugInBase.h>
#include <PluginJobThread.h>
#include <WaitingChanges.h>

#include <atomic>
#include <memory>

namespace VMK {

class IVMKJob;

class AppSyncPlugin : public PlugInBase, public IAppSync, public IAppSyncFiles {
public:
    // Job keys: a queued job of the same key above 1023 gives way to a new one.
    static constexpr int kStartJob = 4096;
    static constexpr int kSaveJob = 4098;
    static constexpr int kPollJob = 4099;
    static constexpr int kDisplaysJob = 4100;
    // The retry of a foreground application not resolvable yet.
    static constexpr UINT kRetryTimerId = 17;
    static constexpr UINT kRetryMs = 1000;
    // How long the exit lets the last save job and those queued before it run.
    static constexpr int kLastSaveMs = 5000;

    explicit AppSyncPlugin(IProduct* product);
    ~AppSyncPlugin() override;

    void onPluginEvent(int pluginId, int state) override;
    void onSystemEvent(int id, SystemEventArgs* args) override;
    void onDataEvent(int id, DataEventArgs* args) override;
    void init() override;
    void shutdown() override;

    // IAppSync
    bool isSupported(int display) override { return true; }
    bool isEnabled() override { return m_enabled.load() != 0; }
    [[nodiscard]] bool setEnabled(bool on) override;
    int getFilterCount() override { return static_cast<int>(m_filter.size()); }
    bool addApp(const std::wstring& displayName, const std::wstring& appKey) override;
    bool addAppsByPath(const std::list<std::wstring>& paths) override;
    bool addAppByPath(const std::wstring& path) override;
    bool commit() override;
    bool saveIcons(const std::map<std::wstring, HICON>& icons) override;
    bool refreshRunningApps() override;
    void saveAllIcons() override;
    void notifySettingChanged() override;
    void requestSave() override;
    bool removeApp(int id) override;
    bool getActionValues(int display, std::list<std::wstring>& out) override;
    bool getActions(int display, std::list<std::wstring>& out) override;
    std::wstring translateName(const std::wstring& name) override { return name; }
    bool getFilterList(std::list<AppFilterEntry>& out) override;
    int getAppCount() override;
    bool getAppRecords(AppTuningRecord* records, int& count) override;
    bool getDisplayRecords(AppTuningRecord* records, int& count) override;
    bool setAppAction(int id, const std::wstring& action, int reserved) override;
    bool reservedA(int) override { return true; }
    bool reservedB(int) override { return true; }
    int clearFilter() override;
    bool isFilterOn() override { return m_filter.size() != 0; }
    bool isDesktopWindow(const AppID& id) override { return IsExplorerDesktop(id); }
    bool isRestoreEnabled() override { return m_restore.load() != 0; }
    [[nodiscard]] bool setRestoreEnabled(bool on) override;
    void getRestoreAction(std::wstring& out, int display) override;
    [[nodiscard]] bool setRestoreAction(int display, const std::wstring& action) override;
    bool lookupAppRecord(const AppID& id, AppTuningRecord* out) override;
    IAppSyncAction* getAction() override { return action(); }

    // IAppSyncFiles
    bool isListHeld() override;
    bool isFilterHeld() override { return m_filterState.load() == FilterState::Held; }

    // "<common application data>\appsync_icons", where the pages find the icons; empty when the
    // product names no such folder.
    std::wstring getIconFolder();

    // The drop of program files: the icons, the applications, the page told, a save.
    static void onFilesDropped(const std::list<std::wstring>& paths, const std::map<std::wstring, HICON>& icons);

protected:
    void initAction();
    virtual IAppSyncAction* createAction() = 0;
    virtual void exportIcons(const AppTuningRecord* records, int count);
    // The foreground application served: its mode applied, or the desktop restored.
    virtual void pollTick();
    virtual void evaluateApp(const AppID& foreground);
    virtual void start() = 0;
    virtual void saveStore();
    virtual void removeRecord(int id);
    virtual void onDisplaysChanged();
    virtual void doClearFilter();
    virtual void onLanguageChanged();
    // The identity text of the display (0: the current one); empty for no such display.
    virtual std::wstring getContextName(int display);
    virtual void readRestoreFlag();
    virtual void buildSystemList();
    virtual void onAppRemoved(const AppID& id) {}

    // The files whose outcomes the pages hear of.
    enum class SavedFile { List, Filter };

    // Reads the filter file and makes on it the changes that wait for it; written with them.
    void readFilter();
    // The filter set := the filter file as read now, with the waiting changes made on it.
    StoreFileRead loadFilter(size_t& made);
    // Writes the user filter set over the filter file (read first while it could not be). Held
    // by another program, the changes wait beside it and are tried again; refused, in memory.
    SaveAnswer writeFilter();
    // Notes the application as removed by the person, in the filter set, and writes the filter.
    void filterOut(const AppID& id);
    // Tells the pages what became of a write of the list or of the filter: refused with its
    // reason, or waiting while either file's changes wait (beside it, or in memory only), else
    // written. On the plug-in's thread.
    void tellSave(SavedFile file, const SaveAnswer& answer);
    // The saves a context switch made told, after a switch.
    void tellStoreState();
    // The keepers' writes when they try a held file again, and at exit: told only when the
    // outcome changed.
    void retryList();
    // Writes the list; tells the pages its outcome, or with `onlyWhatChanged` only one that differs
    // from the last told, or follows a list read again.
    void writeList(bool onlyWhatChanged);
    void retryFilter();
    // The exit's job after the last save: the keepers' last writes; what still could not be
    // written stays beside the files.
    void keepUnsaved();
    std::wstring getFilterPath();
    // "<local application data>\Vellmark\Tintwell\Tavo1.0.0.1\", created.
    std::wstring configurationFolder();
    // Posts a job calling `function` on the plug-in's thread.
    void post(int key, void (AppSyncPlugin::*function)(), int mode);
    void postJob(std::shared_ptr<IVMKJob> job, int mode);
    // The retry timer's job, on the main thread: only queues a poll.
    void postPoll();
    // Whether an active display's monitor is still being enumerated (the DDC/CI plug-in's word).
    bool aMonitorIsBeingEnumerated();
    void publish(const wchar_t* key);
    // "setting_refused": the user setting `name` did not take `value`, for the system's `error`.
    void tellSettingRefused(const wchar_t* name, const std::wstring& value, DWORD error);
    // The store's flag follows the switch; a refused write of its own setting is only logged, as
    // every start sets it again from the switch.
    void followSwitch(bool on);
    // A record without an action for `key` and `name`.
    static AppTuningRecord newRecord(const std::wstring& key, const std::wstring& name);
    // The icons written, then "setting_changed", as one job on the plug-in's thread.
    void postIconsAndNotice();
    void iconsAndNotice();

    IStorage* m_storage = nullptr;
    std::wstring m_iconFolder; // set by init, before any job runs
    IDisplay* m_display = nullptr;
    // The jobs' thread; other plug-ins' threads still send their events while it stops.
    PluginJobThread m_jobs;
    // The engine, made and initialised by the start on the plug-in's thread and used by calls and
    // events on other threads: they reach it only through the pointer published once it is ready.
    IAppSyncAction* action() const { return m_publishedAction.load(std::memory_order_acquire); }
    std::unique_ptr<IAppSyncAction> m_action;
    std::atomic<IAppSyncAction*> m_publishedAction{nullptr};
    std::atomic<int> m_enabled{0};
    std::atomic<int> m_restore{0};
    // Set when the plug-in stops: a start still waiting for the DDC/CI plug-in gives up.
    std::atomic<bool> m_stopping{false};
    AppIDSet m_systemSet;
    AppIDSet m_filter;
    // Whether the filter set holds every application the person removed: not before the first
    // load, nor while the filter's file could not be read; known once read (or missing, or when
    // the program keeps no filter file). A refresh adds nothing until then.
    enum class FilterState { NotRead, Held, Known };
    std::atomic<FilterState> m_filterState{FilterState::NotRead};
    // The changes of the user filter set that wait for the filter file.
    WaitingChanges m_filterChanges{L"AppSyncFilter"};
    // On the plug-in's thread: changes of the filter wait that no write of its file holds yet, and
    // the system's reason of the last write that failed.
    bool m_filterUnwritten = false;
    DWORD m_filterError = ERROR_SUCCESS;
    // On the plug-in's thread: what became of the last write of each file, as told.
    SaveAnswer m_listAnswer;
    SaveAnswer m_filterAnswer;
    MapLock m_filterEntriesLock;
    std::list<AppFilterEntry> m_filterEntries; // nothing adds entries
};

} // namespace VMK
