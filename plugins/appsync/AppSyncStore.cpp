/*
 * The process-wide application store: one lazily created instance, its enabled flag and current
 * display context, and its records with their ids, actions and icons. A spin flag guards only
 * creating, reaching and deleting the instance; most methods take the store's re-entrant critical
 * section, so they call one another under it (removeSaved calls remove, add calls update and put).
 * Records enter through add, addWithId and update, which lower-case the key and end in put. put
 * picks the id, keeps m_ids and m_given in step, writes the action into the current context and
 * notes the person's change for the list file. removeSaved writes the list before it reports a
 * removal done.
 */
#include "AppSyncStore.h"

#include "AppText.h"
#include "FileDescription.h"
#include "IAppSync.h"
#include "IAppSyncAction.h"
#include "RecordText.h"
#include "ShellItems.h"

#include <DebugPrint.h>
#include <IPlugin.h>
#include <IProduct.h>
#include <IStorage.h>

#include <atomic>

namespace VMK {
namespace {

// A spin flag of its own, because the store's critical section lives inside the store and cannot
// guard its creation or deletion.
std::atomic<bool> g_storeBusy{false};
AppSyncStore* g_store = nullptr; // changed only while g_storeBusy is held

// Not re-entrant: a thread that makes a second guard while it holds one spins forever.
class SpinGuard {
public:
    SpinGuard()
    {
        // exchange returns the former value, so the loop ends on the first call that finds the
        // flag false; Sleep(0) yields the rest of the time slice between tries.
        while (g_storeBusy.exchange(true))
            Sleep(0);
    }
    ~SpinGuard() { g_storeBusy = false; }
    SpinGuard(const SpinGuard&) = delete;
    SpinGuard& operator=(const SpinGuard&) = delete;
};

// The size check saves the two lower-case copies when the lengths differ.
bool equalsIgnoringCase(const std::wstring& a, const std::wstring& b)
{
    return a.size() == b.size() && LowerCaseCopy(a) == LowerCaseCopy(b);
}

// The system's shared application icon, which nobody may destroy.
bool isSharedIcon(HICON icon)
{
    return icon == LoadIconW(nullptr, IDI_APPLICATION);
}

} // namespace

std::wstring AppSyncStore::keyOf(const AppID& id)
{
    // For example, an empty path and exeName "game.exe" give the key "game.exe".
    return id.path.empty() ? id.exeName : id.path;
}

AppSyncStore* AppSyncStore::instance()
{
    SpinGuard guard;
    // Under the guard, two threads' first calls still make one store.
    if (g_store == nullptr)
        g_store = new AppSyncStore();
    return g_store;
}

AppSyncStore* AppSyncStore::existing()
{
    SpinGuard guard;
    return g_store;
}

void AppSyncStore::destroy()
{
    // The pointer is taken and cleared under the guard, and the store is deleted after the guard
    // is released. From then on existing() returns null.
    AppSyncStore* store = nullptr;
    {
        SpinGuard guard;
        store = g_store;
        g_store = nullptr;
    }
    delete store;
}

AppSyncStore::AppSyncStore() : m_changes(L"VMK")
{
    InitializeCriticalSection(&m_lock);
    // Registers the reader of the previous version's side file with the keeper of waiting changes.
    m_changes.acceptOlderForm(&TakeOlderAppListSideFile);
}

AppSyncStore::~AppSyncStore()
{
    dropIcons();
    DeleteCriticalSection(&m_lock);
}

void AppSyncStore::attach(IProduct* product)
{
    Guard guard(*this);
    m_product = product;
    std::wstring text;
    auto* storage = dynamic_cast<IStorage*>(product);
    // No storage, no stored value, or text without leading digits all give 0, because wcstol
    // returns 0 when it reads no digits; "17" gives 17.
    m_enabled = storage != nullptr && storage->getString(IStorage::kUserScope, L"ApplicationSync", text)
                    ? static_cast<int>(std::wcstol(text.c_str(), nullptr, 10))
                    : 0;
}

IAppSync* AppSyncStore::appSync()
{
    Guard guard(*this);
    return m_product != nullptr ? dynamic_cast<IAppSync*>(m_product->getPlugin(kAppSyncPluginId)) : nullptr;
}

int AppSyncStore::isEnabled()
{
    Guard guard(*this);
    return m_enabled;
}

SaveAnswer AppSyncStore::setEnabled(int enabled)
{
    Guard guard(*this);
    // An unchanged flag is not written. Without storage the flag changes only in memory and the
    // answer is still "written".
    if (enabled == m_enabled)
        return SaveAnswer::written();
    m_enabled = enabled;
    auto* storage = dynamic_cast<IStorage*>(m_product);
    if (storage == nullptr)
        return SaveAnswer::written();
    const bool stored = storage->setString(IStorage::kUserScope, L"ApplicationSync", enabled != 0 ? L"1" : L"0");
    return SaveAnswer::of(stored, GetLastError());
}

void AppSyncStore::setFolder(const std::wstring& folder)
{
    Guard guard(*this);
    m_folder = folder;
    m_actions.setFolder(folder);
    // An empty folder gives the keeper an empty file name rather than a bare relative
    // "AppsyncConfig.xml".
    m_changes.setFile(folder.empty() ? std::wstring() : folder + kAppListFile);
}

std::wstring AppSyncStore::getContext()
{
    Guard guard(*this);
    return m_context;
}

bool AppSyncStore::switchContext(const std::wstring& name)
{
    Guard guard(*this);
    // Cleared first, so takeSwitchSave reports only this switch's save.
    m_switchSave.reset();
    if (m_context == kAllDisplaysContext) {
        m_switchSave = save();
        return false;
    }
    if (m_context == name)
        return false;
    // The first switch, from an empty context, loads without saving and answers false.
    const bool hadContext = !m_context.empty();
    if (hadContext)
        m_switchSave = save();
    m_context = name;
    // A load that made waiting changes on the list it read writes it, and says so.
    load();
    return hadContext;
}

std::optional<SaveAnswer> AppSyncStore::takeSwitchSave()
{
    Guard guard(*this);
    // Copied and then cleared, so each answer is handed out once.
    std::optional<SaveAnswer> answer = m_switchSave;
    m_switchSave.reset();
    return answer;
}

bool AppSyncStore::add(AppTuningRecord* records, int count)
{
    Guard guard(*this);
    bool stored = false;
    for (int i = 0; i < count; ++i) {
        AppTuningRecord& record = records[i];
        // The caller's array is lower-cased in place. Of two equal records in one call, the second
        // finds the first and is skipped.
        SetRecordText(record.key, LowerCaseCopy(RecordText(record.key)));
        const AppID id(RecordText(record.key), RecordText(record.name), L"", 0, 0);
        if (find(id) == m_records.end() && update(record)) {
            cacheIcon(record);
            stored = true;
        }
    }
    return stored;
}

bool AppSyncStore::addWithId(const AppID& id, AppTuningRecord& record)
{
    Guard guard(*this);
    SetRecordText(record.key, LowerCaseCopy(RecordText(record.key)));
    // An identity that is already stored is refused unchanged; its icon is not cached again.
    if (find(id) != m_records.end() || !put(id, record))
        return false;
    cacheIcon(record);
    return true;
}

bool AppSyncStore::update(AppTuningRecord& record)
{
    return put(AppID(RecordText(record.key), RecordText(record.name), L"", 0, 0), record);
}

int AppSyncStore::idFor(const AppTuningRecord& record) const
{
    const std::wstring key = LowerCaseCopy(RecordText(record.key));
    const std::wstring name = RecordText(record.name);
    // Example: m_given {3: "game.exe"/"Game"} and m_ids {1, 2}. A returning game.exe/Game gets 3
    // back, and any other new application gets 4, the first id in neither map.
    for (const auto& [id, given] : m_given) {
        if (given.key == key && given.name == name && m_ids.find(id) == m_ids.end())
            return id;
    }
    // Starting at 1 means kNoRecord (0) is never handed out.
    int id = 1;
    while (m_ids.find(id) != m_ids.end() || m_given.find(id) != m_given.end())
        ++id;
    return id;
}

void AppSyncStore::giveId(const AppTuningRecord& record)
{
    // Overwrites whatever application the id was given to before.
    m_given[record.id] = GivenId{LowerCaseCopy(RecordText(record.key)), RecordText(record.name)};
}

void AppSyncStore::releaseId(int id)
{
    m_ids.erase(id);
    m_given.erase(id);
}

bool AppSyncStore::put(const AppID& id, AppTuningRecord& record)
{
    Guard guard(*this);
    // Found by key and display name, not by the identity passed, so the same application under
    // another identity keeps a single entry.
    const auto found = find(AppID(RecordText(record.key), RecordText(record.name), L"", 0, 0));
    if (found == m_records.end()) {
        record.id = idFor(record);
    } else {
        // An unchanged nopoll flag and action leave everything as it was: no id, action or note.
        if (found->second.nopoll == record.nopoll && RecordText(found->second.action) == RecordText(record.action))
            return false;
        record.id = found->second.id;
        // The entry found may be held under another identity: one application keeps one entry.
        m_records.erase(found);
    }
    // An identity the map orders as equal to the new one gives way with its id.
    const auto same = m_records.find(id);
    // An equal identity that belongs to another id is dropped with that id and its icon, so
    // neither lingers.
    if (same != m_records.end() && same->second.id != record.id) {
        releaseId(same->second.id);
        dropIcon(same->second.id);
        m_records.erase(same);
    }
    m_records[id] = record;
    const std::wstring key = keyOf(id);
    // m_ids holds keyOf(id) as given, not lower-cased.
    m_ids[record.id] = key;
    giveId(record);
    // While loading, an action already in the context's file wins over the record's. At any other
    // time the record's action is written into the current context.
    if (!m_loading || !m_actions.hasKey(m_context, key))
        m_actions.set(m_context, key, RecordText(record.action));
    // Changes from a load or a replay are not noted again; only the person's own changes join the
    // waiting changes.
    if (!m_loading && !m_replaying)
        notePut(id, record);
    return true;
}

bool AppSyncStore::remove(int id)
{
    Guard guard(*this);
    // Freed first, so an id that was only given, with no record, is freed as well.
    releaseId(id);
    for (auto it = m_records.begin(); it != m_records.end(); ++it) {
        if (it->second.id == id) {
            const std::wstring key = RecordText(it->second.key);
            if (!m_loading && !m_replaying) {
                auto held = m_changes.hold();
                // Lower-cased, to match the keys that notePut and the replayed removals use.
                m_changes.remove(LowerCaseCopy(keyOf(it->first)));
                m_unwritten = true;
            }
            m_records.erase(it);
            m_actions.remove(m_context, key);
            dropIcon(id);
            return true;
        }
    }
    return false;
}

bool AppSyncStore::removeSaved(int id, AppID& removed, SaveAnswer& answer)
{
    Guard guard(*this);
    answer = SaveAnswer::written();
    if (!getIdentityById(id, removed))
        return false;
    // fileRead is false while the list could not be read at its last load.
    if (!m_changes.fileRead()) {
        if (!readHeldList()) {
            // Still held: the removal waits beside the list as every change does, and is made on
            // it once it can be read, in this run or the next.
            remove(id);
            answer = keepWhileHeld();
            return true;
        }
        // Read again, the list may hold the application under another record, or no more (then
        // it is removed already): the one chosen is found by its identity.
        const auto found = find(removed);
        if (found == m_records.end()) {
            answer = save();
            return true;
        }
        // After the reread, the id may belong to another record, so the one found by identity is
        // used.
        id = found->second.id;
    }
    // Only once the list's file holds it no more: a removal the file refuses would be undone at
    // the next start, after the person was shown it done. One another program's hold keeps from
    // the file waits beside it.
    if (!saveList(id)) {
        const DWORD error = GetLastError();
        answer = FailedWriteAnswer(m_folder + kAppListFile, error);
        // Refused by the system: false is returned and the record stays both in memory and in the
        // file.
        if (answer.isRefused()) {
            DebugPrint(L"VMK: %ls%ls could not be written (%u); the application stays listed\n", m_folder.c_str(),
                       kAppListFile, static_cast<unsigned>(error));
            return false;
        }
        // Removed before the answer is kept, so the removal is among the changes that wait beside
        // the held list.
        remove(id);
        m_lastError = error;
        answer = m_changes.keep(error);
        if (!m_context.empty())
            saveActions(m_context);
        return true;
    }
    remove(id);
    // The file holds the removal and every change before it.
    m_changes.taken(m_changes.mark());
    m_unwritten = false;
    saveOtherContextsActions();
    if (!m_context.empty() && !saveActions(m_context))
        answer = SaveAnswer::refused(GetLastError());
    return true;
}

AppSyncStore::Records::iterator AppSyncStore::find(const AppID& id)
{
    for (auto it = m_records.begin(); it != m_records.end(); ++it) {
        // An exact identity match is tried before the looser matches below.
        if (it->first.compare(id) == 0)
            return it;
    }
    const std::wstring& path = id.path;
    const std::wstring& exe = id.exeName;
    const std::wstring name = id.name.empty() ? exe : id.name;
    std::wstring description;
    {
        wchar_t buffer[500] = {};
        GetFileDescription(path.empty() ? exe : path, buffer);
        description = buffer;
    }
    for (auto it = m_records.begin(); it != m_records.end(); ++it) {
        const std::wstring key = RecordText(it->second.key);
        const std::wstring display = RecordText(it->second.name);
        // A record whose display name equals its key, for example both "tool.exe", matches only
        // when exeName equals the key exactly, case included.
        if (equalsIgnoringCase(display, key)) {
            // Stored under its own file name: only that very executable is it.
            if (exe == key)
                return it;
            continue;
        }
        if (equalsIgnoringCase(description, display) || equalsIgnoringCase(key, exe))
            return it;
        // A name equal to the literal "($*)" is never compared by display name.
        if (name != L"($*)" && equalsIgnoringCase(it->first.getDisplayName(), name))
            return it;
    }
    return m_records.end();
}

bool AppSyncStore::findRecord(const AppID& id, AppTuningRecord& out)
{
    Guard guard(*this);
    const auto found = find(id);
    if (found == m_records.end())
        return false;
    out = found->second;
    return true;
}

bool AppSyncStore::getRecordById(int id, AppTuningRecord& out)
{
    Guard guard(*this);
    for (const auto& entry : m_records) {
        if (entry.second.id == id) {
            out = entry.second;
            return true;
        }
    }
    return false;
}

bool AppSyncStore::getIdentityById(int id, AppID& out)
{
    Guard guard(*this);
    for (const auto& entry : m_records) {
        if (entry.second.id == id) {
            out = entry.first;
            return true;
        }
    }
    return false;
}

void AppSyncStore::getDisplayRecords(IAppSync* appSync, AppTuningRecord* buffer, int& count)
{
    // getRecords takes the lock for the copy. The translation below works on the copies and calls
    // into the plug-in without the store's lock.
    getRecords(buffer, count);
    IAppSyncAction* engine = appSync != nullptr ? appSync->getAction() : nullptr;
    for (int i = 0; i < count; ++i) {
        std::wstring action = RecordText(buffer[i].action);
        if (engine != nullptr)
            engine->translate(action);
        SetRecordText(buffer[i].action, action);
        if (appSync != nullptr)
            SetRecordText(buffer[i].name, appSync->translateName(RecordText(buffer[i].name)));
    }
}

void AppSyncStore::getRecords(AppTuningRecord* buffer, int& count)
{
    Guard guard(*this);
    int copied = 0;
    // Stops at count, so a count of 0 copies nothing.
    for (auto it = m_records.begin(); it != m_records.end() && copied < count; ++it)
        buffer[copied++] = it->second;
    count = copied;
}

bool AppSyncStore::isListHeld()
{
    Guard guard(*this);
    return m_listHeld;
}

int AppSyncStore::loadCount()
{
    Guard guard(*this);
    return m_loads;
}

int AppSyncStore::getCount()
{
    Guard guard(*this);
    return static_cast<int>(m_records.size());
}

HICON AppSyncStore::iconOf(int id)
{
    Guard guard(*this);
    for (const auto& entry : m_records) {
        // The identity's window icon, kept as an int, is widened through unsigned to a handle and
        // wins over the cached file icon.
        if (entry.second.id == id && entry.first.icon != 0)
            return reinterpret_cast<HICON>(static_cast<uintptr_t>(static_cast<unsigned>(entry.first.icon)));
    }
    const auto cached = m_icons.find(id);
    return cached == m_icons.end() ? nullptr : cached->second;
}

void AppSyncStore::cacheIcon(const AppTuningRecord& record)
{
    HICON icon = GetFileIcon(RecordText(record.key), true);
    // With no file icon, any icon already cached for the id stays.
    if (icon == nullptr)
        return;
    // The former handle is destroyed before the new one replaces it, so it does not leak.
    dropIcon(record.id);
    m_icons[record.id] = icon;
}

void AppSyncStore::dropIcon(int id)
{
    const auto cached = m_icons.find(id);
    if (cached == m_icons.end())
        return;
    if (!isSharedIcon(cached->second))
        DestroyIcon(cached->second);
    m_icons.erase(cached);
}

void AppSyncStore::dropIcons()
{
    for (const auto& [id, icon] : m_icons) {
        if (!isSharedIcon(icon))
            DestroyIcon(icon);
    }
    m_icons.clear();
}

bool AppSyncStore::lookupAction(const std::wstring& uid, const std::wstring& key, std::wstring& out)
{
    Guard guard(*this);
    // In the all-displays context the store's own context is used whatever uid is passed.
    const std::wstring context = m_context == kAllDisplaysContext ? m_context : uid;
    if (m_actions.lookup(context, key, out))
        return true;
    std::wstring fileName;
    // A miss is retried under the key's file name as GetLowerFileName gives it.
    return GetLowerFileName(key, fileName) && m_actions.lookup(context, fileName, out);
}

} // namespace VMK
