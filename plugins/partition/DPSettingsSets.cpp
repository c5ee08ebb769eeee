// The custom zone sets: in memory per monitor, in one settings file per display identity, and
// each change of the person's noted with the keeper of the changes that wait for that file, so
// that a file another program holds, a read-only file or a full disk loses none of them.
#include "DPSettings.h"

#include <DebugPrint.h>
#include <XmlFile.h>

namespace VMK {

namespace {

// The owner name passed to readStoreFile and to every keeper.
constexpr const wchar_t* kOwner = L"DPSettings";

// A change's key: the set's index.
std::wstring keyOf(int index)
{
    // For example set 2 gets the key "2"; setOfKey reverses it.
    return std::to_wstring(index);
}

// The set a change's key names; -1, logged, for a key this store never writes.
int setOfKey(const std::wstring& key)
{
    // Only a single digit 0..3 names a set; "4" or "10" give -1.
    if (key.size() == 1 && key[0] >= L'0' && key[0] < L'0' + kCustomSets)
        return key[0] - L'0';
    DebugPrint(L"DPSettings: a waiting change names no custom set (%ls); it is skipped\n", key.c_str());
    return -1;
}

// The side file the previous version kept beside a settings file: a settings document holding
// only the sets that were changed.
bool takeOlderSideFile(const pugi::xml_document& side, IChangeTarget& into)
{
    // False tells the caller that the side file is not a settings document.
    if (!isSettingsFile(side))
        return false;
    // Each root child that names a set becomes a change under that set's key; other names are
    // skipped.
    for (const pugi::xml_node& set : side.document_element().children()) {
        const int index = customSetIndex(set.name());
        if (index >= 0)
            into.put(keyOf(index), set);
    }
    return true;
}

// A file's sets apart from any monitor.
class LooseSets : public IChangeTarget {
public:
    // Collects replayed changes in a local CustomSets; saveAwayLocked uses it for a file whose
    // monitor is not loaded.
    void put(const std::wstring& key, const pugi::xml_node& record) override
    {
        // The whole set is replaced by the record's zones.
        if (const int index = setOfKey(key); index >= 0)
            sets[static_cast<size_t>(index)] = readSetElement(record);
    }
    void remove(const std::wstring& key) override
    {
        if (const int index = setOfKey(key); index >= 0)
            sets[static_cast<size_t>(index)].clear();
    }
    void clear() override { sets = CustomSets{}; }

    CustomSets sets;
};

} // namespace

class DPSettings::MonitorSets : public IChangeTarget {
public:
    MonitorSets(DPSettings& settings, int monitor) : m_settings(settings), m_monitor(monitor) {}

    void put(const std::wstring& key, const pugi::xml_node& record) override
    {
        if (const int index = setOfKey(key); index >= 0)
            m_settings.m_custom[static_cast<size_t>(index)].set(m_monitor, readSetElement(record));
    }
    void remove(const std::wstring& key) override
    {
        // After the erase getCustom fails for this set, so writeMonitorLocked writes it empty.
        if (const int index = setOfKey(key); index >= 0)
            m_settings.m_custom[static_cast<size_t>(index)].erase(m_monitor);
    }
    void clear() override
    {
        for (auto& set : m_settings.m_custom)
            set.erase(m_monitor);
    }

private:
    DPSettings& m_settings;
    int m_monitor;
};

void DPSettings::setRetry(std::function<IExecute*()> dispatcher, FileWrite write)
{
    // Under the keepers' lock, every existing keeper gets the new writer; keepers made later get
    // it in keeperFor.
    MapLock::Guard guard(m_keepersLock);
    m_dispatcher = std::move(dispatcher);
    m_retryWrite = std::move(write);
    for (auto& [file, keeper] : m_keepers)
        keeper->setWriter(writerFor(file));
}

// The callback captures copies of the write and the file name, and it is an empty function when no
// retry write is set.
WaitingChangesWriter DPSettings::writerFor(const std::wstring& file)
{
    // Empty `post`: the write runs on the main thread, where the timer fires.
    return {m_dispatcher, {}, m_retryWrite ? [write = m_retryWrite, file] { write(file); } : std::function<void()>()};
}

WaitingChanges& DPSettings::keeperFor(const std::wstring& file)
{
    MapLock::Guard guard(m_keepersLock);
    // operator[] inserts a null slot on first use; the keeper is made once and then kept for the
    // run.
    std::unique_ptr<WaitingChanges>& keeper = m_keepers[file];
    if (!keeper) {
        keeper = std::make_unique<WaitingChanges>(kOwner, file);
        // The keeper is also given the older side-file form to take in.
        keeper->acceptOlderForm(&takeOlderSideFile);
        keeper->setWriter(writerFor(file));
    }
    return *keeper;
}

void DPSettings::setCustom(int monitor, const ZoneList& zones, int index)
{
    // An out-of-range index is ignored without notice.
    if (index < 0 || index >= kCustomSets)
        return;
    // With write-through, storeCustom sets memory itself, so this method returns without setting
    // it.
    if (m_writeThrough) {
        if (!storeCustom(monitor, zones, index).isWritten())
            DebugPrint(L"DPSettings: screen %d's set %d waits for its file\n", monitor, index);
        return;
    }
    m_custom[static_cast<size_t>(index)].set(monitor, zones);
}

bool DPSettings::getCustom(int monitor, ZoneList& zones, int index)
{
    return index >= 0 && index < kCustomSets && m_custom[static_cast<size_t>(index)].get(monitor, zones);
}

bool DPSettings::loadCustom(int monitor, ZoneList& zones, int index)
{
    // The list is cleared first, so it is empty on every false return.
    zones.clear();
    pugi::xml_document document;
    if (index < 0 || index >= kCustomSets ||
        readStoreFile(kOwner, settingsFile(monitor), document, isSettingsFile) != StoreFileRead::Read)
        return false;
    zones = readCustomSet(document, index);
    return !zones.empty();
}

StoreFileRead DPSettings::loadMonitor(int monitor)
{
    // The store lock comes first, then the keeper's hold, the same order used by every entry point
    // in this file.
    std::lock_guard store(m_storeLock);
    const std::wstring file = settingsFile(monitor);
    WaitingChanges& changes = keeperFor(file);
    // The hold lasts for the whole call because `held` lives until the return.
    auto held = changes.hold();
    size_t made = 0;
    const StoreFileRead read = loadLocked(monitor, file, changes, made);
    // The file is written only when the replay changed something and the file was not held; noting
    // the answer with persons = false only updates a wait that already exists.
    if (read != StoreFileRead::Held && made != 0) {
        const SaveAnswer answer = noteAnswer(file, writeMonitorLocked(monitor, file, changes), false);
        if (!answer)
            DebugPrint(L"DPSettings: the changes that waited for %ls wait on\n", file.c_str());
    }
    return read;
}

StoreFileRead DPSettings::loadLocked(int monitor, const std::wstring& file, WaitingChanges& changes, size_t& made)
{
    pugi::xml_document document;
    const StoreFileRead read = readStoreFile(kOwner, file, document, isSettingsFile);
    if (read == StoreFileRead::Read) {
        for (int index = 0; index < kCustomSets; ++index) {
            const ZoneList zones = readCustomSet(document, index);
            // An empty set from the file does not overwrite memory, so the set the plug-in chose
            // stays.
            if (!zones.empty())
                m_custom[static_cast<size_t>(index)].set(monitor, zones);
        }
    }
    MonitorSets model(*this, monitor);
    // The waiting changes are replayed onto memory; the flag passed is false only when the file
    // was held.
    made = changes.replay(model, read != StoreFileRead::Held);
    // This is recorded even for a held file; saveLocked and monitorOf rely on it.
    m_loadedFrom[monitor] = file;
    return read;
}

bool DPSettings::writeFile(int monitor)
{
    std::lock_guard store(m_storeLock);
    const std::wstring file = settingsFile(monitor);
    WaitingChanges& changes = keeperFor(file);
    auto held = changes.hold();
    const SaveAnswer answer = noteAnswer(file, saveLocked(monitor, file, changes), false);
    if (!answer)
        SetLastError(answer.error);
    return answer.isWritten();
}

SaveAnswer DPSettings::saveLocked(int monitor, const std::wstring& file, WaitingChanges& changes)
{
    const auto loaded = m_loadedFrom.find(monitor);
    // The file is reloaded before writing when the monitor was never loaded, was loaded from
    // another file after a display change, or the keeper reports the file unread; the write then
    // starts from the file's current sets.
    if (loaded == m_loadedFrom.end() || loaded->second != file || !changes.fileRead()) {
        size_t made = 0;
        if (loadLocked(monitor, file, changes, made) == StoreFileRead::Held) {
            DebugPrint(L"DPSettings: %ls was not saved, so that the sets it holds are not lost\n", file.c_str());
            // A held file is not overwritten; the changes are kept with a sharing violation.
            return changes.keep(ERROR_SHARING_VIOLATION);
        }
    }
    return writeMonitorLocked(monitor, file, changes);
}

SaveAnswer DPSettings::writeMonitorLocked(int monitor, const std::wstring& file, WaitingChanges& changes)
{
    // The mark is taken before the sets are gathered, so taken(mark) after a save covers only the
    // changes noted up to this point.
    const WaitingChanges::Mark mark = changes.mark();
    CustomSets sets;
    for (int index = 0; index < kCustomSets; ++index)
        getCustom(monitor, sets[static_cast<size_t>(index)], index);
    return writeSets(file, sets, changes, mark);
}

SaveAnswer DPSettings::writeSets(const std::wstring& file, const CustomSets& sets, WaitingChanges& changes,
                                 WaitingChanges::Mark mark)
{
    pugi::xml_document document;
    buildSettingsFile(sets, document);
    // Only after a successful save are the changes up to the mark taken.
    if (saveXmlFile(document, file)) {
        changes.taken(mark);
        return SaveAnswer::written();
    }
    // GetLastError is read right after the failed save, before DebugPrint runs.
    const DWORD error = GetLastError();
    DebugPrint(L"DPSettings: %ls could not be saved (error %lu)\n", file.c_str(), error);
    return changes.keep(error);
}

SaveAnswer DPSettings::storeCustom(int monitor, const ZoneList& zones, int index)
{
    if (index < 0 || index >= kCustomSets)
        return SaveAnswer::refused(ERROR_INVALID_PARAMETER);
    std::lock_guard store(m_storeLock);
    const std::wstring file = settingsFile(monitor);
    WaitingChanges& changes = keeperFor(file);
    auto held = changes.hold();
    // The order is memory first, then the change noted in its file form, then the write.
    m_custom[static_cast<size_t>(index)].set(monitor, zones);
    pugi::xml_document record;
    changes.put(keyOf(index), appendCustomSet(record, index, zones));
    return noteAnswer(file, saveLocked(monitor, file, changes), true);
}

SaveAnswer DPSettings::eraseMonitor(int monitor)
{
    std::lock_guard store(m_storeLock);
    const std::wstring file = settingsFile(monitor);
    WaitingChanges& changes = keeperFor(file);
    auto held = changes.hold();
    // Memory loses all four sets and the keeper is given a clear; saveLocked then writes whatever
    // memory holds.
    MonitorSets(*this, monitor).clear();
    changes.clear();
    return noteAnswer(file, saveLocked(monitor, file, changes), true);
}

SaveAnswer DPSettings::saveFile(const std::wstring& file)
{
    std::lock_guard store(m_storeLock);
    WaitingChanges& changes = keeperFor(file);
    auto held = changes.hold();
    const std::optional<int> monitor = monitorOf(file);
    // A file some monitor was loaded from is saved as that monitor's sets; any other file takes
    // the away path.
    return noteAnswer(file, monitor ? saveLocked(*monitor, file, changes) : saveAwayLocked(file, changes), false);
}

SaveAnswer DPSettings::saveAwayLocked(const std::wstring& file, WaitingChanges& changes)
{
    pugi::xml_document document;
    const StoreFileRead read = readStoreFile(kOwner, file, document, isSettingsFile);
    // A held file is not rewritten; the changes stay waiting.
    if (read == StoreFileRead::Held)
        return changes.keep(ERROR_SHARING_VIOLATION);
    LooseSets sets;
    if (read == StoreFileRead::Read)
        for (int index = 0; index < kCustomSets; ++index)
            sets.sets[static_cast<size_t>(index)] = readCustomSet(document, index);
    // The waiting changes are replayed onto the copy of the file's sets.
    const size_t made = changes.replay(sets, true);
    const WaitingChanges::Mark mark = changes.mark();
    if (made == 0) {
        // Nothing of the person's waits: the file stays as it is.
        changes.taken(mark);
        return SaveAnswer::written();
    }
    return writeSets(file, sets.sets, changes, mark);
}

std::optional<int> DPSettings::monitorOf(const std::wstring& file)
{
    // The first monitor by number whose last load was this file.
    for (const auto& [monitor, loaded] : m_loadedFrom)
        if (loaded == file)
            return monitor;
    return std::nullopt;
}

SaveAnswer DPSettings::noteAnswer(const std::wstring& file, const SaveAnswer& answer, bool persons)
{
    // A successful write ends the wait; a failure is recorded only for a person's change or for a
    // file already waiting. For example, a failed write during loadMonitor of a file with no wait
    // leaves m_waits unchanged.
    if (answer.isWritten())
        m_waits.erase(file);
    else if (persons || m_waits.count(file) != 0)
        m_waits[file] = answer;
    return answer;
}

SaveAnswer DPSettings::waitingAnswer()
{
    std::lock_guard store(m_storeLock);
    // The answer of the first waiting file in name order.
    return m_waits.empty() ? SaveAnswer::written() : m_waits.begin()->second;
}

bool DPSettings::personsChangesWait(const std::wstring& file)
{
    std::lock_guard store(m_storeLock);
    return m_waits.count(file) != 0;
}

void DPSettings::atExit()
{
    // Not under the store's lock: a retry's write under way on the main thread takes it.
    std::vector<WaitingChanges*> keepers;
    {
        // The keepers are copied under the lock and their atExit runs after it is released, so the
        // final writes do not hold m_keepersLock.
        MapLock::Guard guard(m_keepersLock);
        for (auto& [file, keeper] : m_keepers)
            keepers.push_back(keeper.get());
    }
    for (WaitingChanges* keeper : keepers)
        keeper->atExit();
}

void DPSettings::clear()
{
    {
        // The layout lock is released before the store lock is taken, so the two are never held
        // together here.
        MapLock::Guard guard(m_layoutLock);
        m_layouts.clear();
    }
    std::lock_guard store(m_storeLock);
    for (auto& set : m_custom)
        set.clear();
    // Forgetting the loaded files makes the next write of each monitor reload its file first, and
    // saveFile of a waiting file then takes the away path.
    m_loadedFrom.clear();
}

} // namespace VMK
