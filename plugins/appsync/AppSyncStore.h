#pragma once
// The process-wide store of synchronised applications: each application's identity with its
// record (colour-mode action, key, display name, an id for the pages), the action names per
// context (a display's identity) and an icon per record. It reads "AppsyncConfig.xml" (else the
// installed "apptuning.cfg" and the older "AppSync.xml") and writes "AppsyncConfig.xml" and the
// context's action file. Each change of the person's (an application stored, one removed) is
// noted with the keeper of the changes that wait for "AppsyncConfig.xml" until a write of the
// list holds it.
//
// The application-sync plug-in's thread loads, saves and changes it; the main thread reads
// counts, records and icons. One critical section (re-entrant) guards everything below.
#include "AppActionStore.h"
#include "AppID.h"
#include "AppTuningRecord.h"
#include "SaveAnswer.h"

#include <StoreFileRead.h>
#include <WaitingChanges.h>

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
// The person's list of applications, in the store's folder.
inline constexpr wchar_t kAppListFile[] = L"AppsyncConfig.xml";

// A side file the previous version kept beside the list: "AppSyncPending", one "App" per change
// (as the list holds it, with its "context" and, for a removal, "removed" "1"). Its changes are
// made on `into`; false for any other document.
bool TakeOlderAppListSideFile(const pugi::xml_document& side, IChangeTarget& into);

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
    // stands in. The changes that wait for the list (this run's, and those a former run kept
    // beside it) are made on what was read; when it was the list itself, it is written with them.
    DWORD load();
    // Writes "AppsyncConfig.xml" and the context's action file, each replaced whole. When the
    // list could not be read at its load, it is read first and the changes that wait are made
    // again on what it holds; while it still cannot be read nothing is written. A list another
    // program holds keeps the changes beside it ("AppsyncConfig.xml.pending"), tried again every
    // few seconds (waiting); a list the system refuses keeps them in memory for a later save
    // (refused, with the reason). With nothing read and nothing changed in this run, nothing is
    // written: neither the list nor what waits beside it is touched.
    SaveAnswer save();
    // Whether changes of the person's wait for a list another program holds.
    bool changesWait();
    // Where the keeper of the waiting changes has the list written again (the plug-in's thread).
    void setWriter(WaitingChangesWriter writer);
    // At exit, on the plug-in's thread: one last write when changes wait for a held list; what
    // could not be written, refused ones included, stays beside the list for the next start.
    void atExit();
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
    // Removes the application with this id and writes "AppsyncConfig.xml" without it, with the
    // context's actions; `removed` receives its identity and `answer` what became of the write.
    // While another program holds the list the removal waits beside it as every change does; a
    // list the system refuses keeps the application (false, nothing changed), so that a removal
    // is never shown done that the next start would undo.
    [[nodiscard]] bool removeSaved(int id, AppID& removed, SaveAnswer& answer);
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

    // The records as the target of the changes that wait for the list: an application is put
    // under its key (its "App" element, with the context whose action it chose), or removed.
    class ListChanges;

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
    // Reads the records and makes the waiting changes on them; `read` receives how the list was
    // read. Answers how many changes were made.
    size_t loadList(StoreFileRead& read, DWORD& error);
    // Writes the list (without the record `withoutId`) and, once it holds the waiting changes,
    // the action files; what became of it.
    SaveAnswer writeList(int withoutId);
    // The answer while the list still cannot be read: the changes wait beside it.
    SaveAnswer keepWhileHeld();
    // Notes the application as stored now, with the context whose action it chose.
    void notePut(const AppID& id, const AppTuningRecord& record);
    // The action file of the context written; false (logged) when it could not be.
    bool saveActions(const std::wstring& context);
    // Once the list holds the waiting changes: the actions they chose in other contexts than the
    // current one go to those contexts' action files, read afresh (a save writes only the current
    // context's, and the changes may come from another display's list or a former run).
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
    // Set while the waiting changes are made again: they are noted already.
    bool m_replaying = false;
    // "AppsyncConfig.xml" could not be read at the last load: it is not saved over until it is.
    bool m_listHeld = false;
    // The changes that wait for "AppsyncConfig.xml", kept beside it while it cannot take them.
    WaitingChanges m_changes;
    // Changes of the person's wait that no write of the list holds yet (noted in this run, or
    // made on the records by a load).
    bool m_unwritten = false;
    // The system's reason of the last write of the list that failed.
    DWORD m_lastError = ERROR_SUCCESS;
    // The actions that waiting changes chose on other displays, by context and key, found as
    // they were made on the records at the last load; written to those contexts' action files
    // with the list.
    std::map<std::wstring, std::map<std::wstring, std::wstring>> m_otherActions;
    // The answer of the last save a context switch made, until the plug-in takes it.
    std::optional<SaveAnswer> m_switchSave;
    int m_loads = 0;
};

} // namespace VMK
