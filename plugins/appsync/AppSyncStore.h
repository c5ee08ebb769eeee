#pragma once
// The process-wide store of synchronised applications: each application's identity with its
// record (colour-mode action, key, display name, an id for the pages), the action names per
// context (a display's identity) and an icon per record. It reads "AppsyncConfig.xml" (else the
// installed "apptuning.cfg" and the older "AppSync.xml") and writes "AppsyncConfig.xml" and the
// context's action file.
//
// The application-sync plug-in's thread loads, saves and changes it; the main thread reads
// counts, records and icons. One critical section (re-entrant) guards everything below.
#include "AppActionStore.h"
#include "AppID.h"
#include "AppTuningRecord.h"
#include "SaveAnswer.h"

#include <StoreFileRead.h>

#include <windows.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace VMK {

class IAppSync;
class IProduct;

// The context that gives every display the same actions; the store never leaves it.
inline constexpr wchar_t kAllDisplaysContext[] = L"AppSync All Display";

class AppSyncStore {
public:
    // The one store, created on first use.
    static AppSyncStore* instance();
    // The store when there is one; never creates it.
    static AppSyncStore* existing();
    // Deletes the store (at the plug-in's shut-down); a later instance() makes a new one.
    static void destroy();

    AppSyncStore(const AppSyncStore&) = delete;
    AppSyncStore& operator=(const AppSyncStore&) = delete;

    // The product whose settings ("ApplicationSync") and action engine (plug-in 0) the store
    // uses; reads the enabled flag.
    void attach(IProduct* product);
    int isEnabled();
    // The application-sync plug-in of the attached product; null without one.
    IAppSync* appSync();
    // Stores "ApplicationSync" as "1" or "0" when it changes; the flag changes all the same (the
    // plug-in sets it again at every start from its own switch).
    SaveAnswer setEnabled(int enabled);
    // The folder of the store's files, ending with "\".
    void setFolder(const std::wstring& folder);
    std::wstring getContext();

    // Saves the current context and loads `name`; true when a context was loaded before. Never
    // leaves the context of all displays (it only saves then).
    bool switchContext(const std::wstring& name);
    // The answer of the save the last switchContext made, once; none when it made none.
    std::optional<SaveAnswer> takeSwitchSave();
    // Reads the records again; the system error code when the fallback file cannot be read.
    // While "AppsyncConfig.xml" cannot be read (another program holds it), the installed list
    // stands in, with the changes made since on it.
    DWORD load();
    // Writes "AppsyncConfig.xml" and the context's action file, each replaced whole. When the
    // list could not be read at its load, it is read first and the changes made since are made
    // again on what it holds; while it still cannot be read nothing is written (waiting, logged)
    // and the changes wait in memory for a later save. So do they when the list cannot be
    // written (waiting while another program holds it, else refused; logged): a reload makes
    // them again on what it reads. Once the list is written the side file of changes a former
    // run could not write is removed.
    SaveAnswer save();
    // Whether changes wait in memory for a list file another program holds.
    bool changesWait();
    // At exit: the changes no save could write go to the side file "AppsyncConfig.xml.pending",
    // which the first load of the next run makes again on the list it reads; true when nothing
    // waits or the side file was written.
    [[nodiscard]] bool keepPendingChanges();
    // Whether "AppsyncConfig.xml" could not be read at the last load and has not been since.
    bool isListHeld();
    // How many loads the store has done: the pages rebuild their list after one they did not ask for.
    int loadCount();

    // Stores every record not yet stored (keys lower-cased); true when any was.
    bool add(AppTuningRecord* records, int count);
    bool addWithId(const AppID& id, AppTuningRecord& record);
    // put() with the identity of the record's key and display name.
    bool update(AppTuningRecord& record);
    // Stores the record for the identity: a new id for a new application (the id it had before
    // when it comes back with a reload), false when an application's nopoll flag and action are
    // stored already.
    bool put(const AppID& id, AppTuningRecord& record);
    bool remove(int id);
    // Removes the application with this id once "AppsyncConfig.xml" is written without it, and
    // saves the context's actions; false, with nothing changed, when the file cannot be written.
    // `removed` receives its identity.
    [[nodiscard]] bool removeSaved(int id, AppID& removed);
    // The record of the stored application the identity stands for.
    bool findRecord(const AppID& id, AppTuningRecord& out);
    bool getRecordById(int id, AppTuningRecord& out);
    // The identity stored under the id.
    bool getIdentityById(int id, AppID& out);
    // Copies up to `count` records in map order; `count` receives how many were copied.
    void getRecords(AppTuningRecord* buffer, int& count);
    // As getRecords, with each action and display name as the user reads them.
    void getDisplayRecords(IAppSync* appSync, AppTuningRecord* buffer, int& count);
    int getCount();
    // The window icon of the identity, else the program file's icon; null without either.
    HICON iconOf(int id);

    // The action stored for the application in the display's context (the store's own context
    // when that is every display's); empty when none.
    bool lookupAction(const std::wstring& uid, const std::wstring& key, std::wstring& out);

private:
    using Records = std::map<AppID, AppTuningRecord, AppIDKeyOrder>;

    AppSyncStore();
    ~AppSyncStore();

    // The store's critical section for a scope; re-entrant.
    class Guard {
    public:
        explicit Guard(AppSyncStore& store) : m_lock(store.m_lock) { EnterCriticalSection(&m_lock); }
        ~Guard() { LeaveCriticalSection(&m_lock); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        CRITICAL_SECTION& m_lock;
    };

    // No record has this id: a list saved "without" it holds every record.
    static constexpr int kNoRecord = 0;

    // A change the session made that the list file does not hold yet (it could not be read, or
    // not be written), made again on the list whenever it is read until a save writes it: an
    // application stored (added, or its action changed), or one removed.
    struct SessionChange {
        bool removal = false;
        AppID identity;
        AppTuningRecord record;
        // The context (display) whose action it set: made again on another display's list, the
        // application is stored there with that display's own action.
        std::wstring context;
    };

    // The key an application's action is stored under: its path, else its program file's name.
    static std::wstring keyOf(const AppID& id);
    // Writes "AppsyncConfig.xml" with every record but the one with the id `withoutId`.
    bool saveList(int withoutId);
    Records::iterator find(const AppID& id);
    void cacheIcon(const AppTuningRecord& record);
    void dropIcon(int id);
    void dropIcons();
    // The id for an application new to the records: the one it was given before in this run
    // when that is free, else the first id neither in use nor given to another application.
    int idFor(const AppTuningRecord& record) const;
    // The id is in use by the application of the record (its key and display name) from now on.
    void giveId(const AppTuningRecord& record);
    // The id is free for any application.
    void releaseId(int id);
    StoreFileRead loadXml();
    // "apptuning.cfg" and the older list, in place of "AppsyncConfig.xml".
    DWORD loadInstalledList();
    // Makes the session's changes again on the records just loaded.
    void replaySessionChanges();
    // The side file of the changes a former run could not write.
    std::wstring pendingPath() const;
    // Takes the side file's changes as this session's own, once per run; true when it had any.
    bool takePendingChanges();
    // The action file of the context written; false (logged) when it could not be.
    bool saveActions(const std::wstring& context);
    // Once the list holds the session's changes: the actions they set in other contexts than the
    // current one go to those contexts' action files, read afresh (a save writes only the current
    // context's, and one that could not write the list may not have written them when they were left).
    void saveOtherContextsActions();
    // Whether the list file is still held by another program (it exists and cannot be opened).
    bool listFileStillHeld();
    // The list file read again, when it could not be read before: false while it still cannot be.
    bool readHeldList();
    bool importLegacy(std::vector<AppTuningRecord>& out);
    std::wstring legacyActionName(const std::wstring& profile);
    // Gives the first record whose key equals the entry's (ignoring case) the entry's action.
    static bool applyNamedActions(std::vector<AppTuningRecord>& records, const AppActionRecord& entry);
    void giveRecordsContextActions();

    CRITICAL_SECTION m_lock;
    IProduct* m_product = nullptr;
    std::wstring m_context;
    std::wstring m_folder;
    Records m_records;
    std::map<int, std::wstring> m_ids; // record id -> key
    // The pages name an application by its id, and may still hold one from before a reload (a
    // change of the current display reloads the list): each id given in this run, with the key
    // (lower case) and display name of its application, outlives a reload, so that the same
    // application gets it back and no other one takes it. A removal frees it.
    struct GivenId {
        std::wstring key;
        std::wstring name;
    };
    std::map<int, GivenId> m_given;
    int m_enabled = 0;
    AppActionStore m_actions;
    std::map<int, HICON> m_icons;      // record id -> icon of the program file
    // While loading, records fill the context's action list only where it has no entry: the
    // file's actions are the user's choices for that display.
    bool m_loading = false;
    // Set while the session's changes are made again: they are recorded already.
    bool m_replaying = false;
    // "AppsyncConfig.xml" could not be read at the last load: it is not saved over until it is.
    bool m_listHeld = false;
    // The changes made since the list was last written, in order.
    std::vector<SessionChange> m_sessionChanges;
    // The last save could not write the list: the changes since wait for a later one.
    bool m_saveFailed = false;
    // ... because another program held it: a retry will write them once it lets go.
    bool m_saveWaiting = false;
    // The side file of a former run was read (at the first load); its changes are made on the
    // list and wait for the save that follows the load.
    bool m_pendingTaken = false;
    bool m_replayPending = false;
    // The answer of the last save a context switch made, until the plug-in takes it.
    std::optional<SaveAnswer> m_switchSave;
    int m_loads = 0;
};

} // namespace VMK
