#include "AppSyncPlugin.h"

#include "AppEnumerator.h"
#include "AppSyncModeTables.h"
#include "AppSyncNotices.h"
#include "AppSyncStore.h"
#include "AppText.h"
#include "FileDescription.h"
#include "IconFiles.h"
#include "IAppSyncAction_TAVO.h"
#include "RecordText.h"
#include "WindowDisplays.h"

#include <DataEventArgs.h>
#include <DebugPrint.h>
#include <IDdcSupport.h>
#include <IDisplay.h>
#include <IExecute.h>
#include <IProduct.h>
#include <IVMKThread.h>
#include <KnownFolders.h>
#include <MemberFuncJob.h>
#include <MemberFuncJob_T1.h>
#include <ResourceString.h>
#include <VcpEventArgs.h>

#include <shlobj.h>

#include <algorithm>
#include <vector>

namespace VMK {

FilesDroppedCallback g_filesDropped = nullptr;

namespace {

constexpr int kThreadStopMs = 2000;
constexpr int kForegroundChanged = 6;
constexpr int kMoveSizeEnded = 11;

std::wstring noChangeText()
{
    const std::wstring text = LoadResString(kNoChangeStringId, nullptr);
    return text.empty() ? L"none" : text;
}

} // namespace

AppSyncPlugin::AppSyncPlugin(IProduct* product) : PlugInBase(product, kAppSyncPluginId)
{
    if (!m_jobs.start())
        DebugPrint(L"AppSyncPlugin: the job thread could not be started\n");
    g_filesDropped = &AppSyncPlugin::onFilesDropped;
}

AppSyncPlugin::~AppSyncPlugin()
{
    dropSubscriptions();
    shutdown();
}

void AppSyncPlugin::shutdown()
{
    m_stopping = true;
    // The last save job decides what is on disk: it runs after the jobs queued before it, and
    // what it cannot write is kept beside the files for the next start.
    commit();
    postJob(std::make_shared<MemberFuncJob<AppSyncPlugin>>(0, &AppSyncPlugin::keepUnsaved, this),
            IVMKThread::kPostPriorityQueued);
    m_jobs.stop(kThreadStopMs, kLastSaveMs);
    // Nothing is tried again once the thread that writes has ended.
    m_filterChanges.forget();
    AppSyncStore::destroy();
    m_publishedAction.store(nullptr, std::memory_order_release);
    m_action.reset();
}

void AppSyncPlugin::init()
{
    enterState(kPluginStarting);
    m_storage = dynamic_cast<IStorage*>(product());
    m_iconFolder = ApplicationIconFolder(m_storage);
    if (product() != nullptr)
        m_display = dynamic_cast<IDisplay*>(product()->getPlugin(kDisplaysPluginId));
    AppSyncStore::instance()->attach(product());
    // The keepers of the waiting changes try a held file again on this plug-in's thread.
    const auto writer = [this](void (AppSyncPlugin::*write)()) {
        return WaitingChangesWriter{[this] { return dynamic_cast<IExecute*>(product()); },
                                    [this](std::shared_ptr<IVMKJob> job) {
                                        return m_jobs.post(dynamic_cast<IExecute*>(product()), std::move(job), nullptr,
                                                           IVMKThread::kPostPriority);
                                    },
                                    [this, write] { (this->*write)(); }};
    };
    AppSyncStore::instance()->setWriter(writer(&AppSyncPlugin::retryList));
    m_filterChanges.setWriter(writer(&AppSyncPlugin::retryFilter));
    std::wstring enabled;
    m_enabled = m_storage != nullptr && m_storage->getString(IStorage::kUserScope, L"enable_appsync", enabled)
                    ? static_cast<int>(std::wcstol(enabled.c_str(), nullptr, 10))
                    : 1;
    setDependencies({kDisplaysPluginId, kDdcPluginId, kPresetPluginId});
    listener().subscribe(product(), kSystemEventKind, kForegroundChanged, static_cast<ISystemEvent*>(this));
    listener().subscribe(product(), kSystemEventKind, kMoveSizeEnded, static_cast<ISystemEvent*>(this));
    for (const int publisher : {kDisplaysPluginId, kPreferencePluginId, kDdcPluginId})
        listener().subscribe(product(), publisher, static_cast<IDataEvent*>(this));
    followSwitch(m_enabled.load() != 0);
    if (checkDependencies())
        post(kStartJob, &AppSyncPlugin::start, IVMKThread::kPostPriority);
}

void AppSyncPlugin::onPluginEvent(int pluginId, int state)
{
    updateDependency(pluginId, state);
    if (getState() != kPluginRunning && checkDependencies())
        post(kStartJob, &AppSyncPlugin::start, IVMKThread::kPostPriority);
}

void AppSyncPlugin::onSystemEvent(int id, SystemEventArgs*)
{
    if (getState() != kPluginRunning || m_enabled.load() == 0)
        return;
    if (id != kForegroundChanged && id != kMoveSizeEnded)
        return;
    AppSyncStore* store = AppSyncStore::existing();
    if (store != nullptr && store->isEnabled() != 0)
        post(kPollJob, &AppSyncPlugin::pollTick, IVMKThread::kPostPriorityQueued);
}

void AppSyncPlugin::onDataEvent(int id, DataEventArgs* args)
{
    if (args == nullptr)
        return;
    if (id == kDisplaysPluginId) {
        post(kDisplaysJob, &AppSyncPlugin::onDisplaysChanged, IVMKThread::kPostPriority);
    } else if (id == kPreferencePluginId && args->key == L"pref.language_changed") {
        onLanguageChanged();
    }
}

void AppSyncPlugin::post(int key, void (AppSyncPlugin::*function)(), int mode)
{
    postJob(std::make_shared<MemberFuncJob<AppSyncPlugin>>(key, function, this), mode);
}

void AppSyncPlugin::postJob(std::shared_ptr<IVMKJob> job, int mode)
{
    m_jobs.post(dynamic_cast<IExecute*>(product()), std::move(job), nullptr, mode);
}

void AppSyncPlugin::publish(const wchar_t* key)
{
    if (product() == nullptr)
        return;
    DataEventArgs args(key);
    product()->fireDataEvent(kAppSyncPluginId, &args);
}

void AppSyncPlugin::tellSettingRefused(const wchar_t* name, const std::wstring& value, DWORD error)
{
    const SaveAnswer answer = SaveAnswer::of(false, error);
    DebugPrint(L"AppSyncPlugin: \"%ls\" was not stored (%lu); it stays as it was\n", name, answer.error);
    if (product() == nullptr)
        return;
    SettingRefusedArgs args(name, value, answer.error);
    product()->fireDataEvent(kAppSyncPluginId, &args);
}

void AppSyncPlugin::followSwitch(bool on)
{
    if (const SaveAnswer answer = AppSyncStore::instance()->setEnabled(on ? 1 : 0); !answer.isWritten())
        DebugPrint(L"AppSyncPlugin: \"ApplicationSync\" was not stored (%lu)\n", answer.error);
}

void AppSyncPlugin::initAction()
{
    if (m_action)
        return;
    m_action.reset(createAction());
    if (!m_action)
        return;
    m_action->init();
    m_publishedAction.store(m_action.get(), std::memory_order_release);
}

std::wstring AppSyncPlugin::configurationFolder()
{
    const std::wstring local = specialFolder(CSIDL_LOCAL_APPDATA);
    if (local.empty())
        return {};
    return folderChain(local, {L"Vellmark", L"Tintwell", L"Tavo1.0.0.1"}) + L"\\";
}

std::wstring AppSyncPlugin::getContextName(int display)
{
    if (m_display == nullptr)
        return {};
    DWORD id = static_cast<DWORD>(display);
    if (id == 0)
        id = m_display->getCurrentDisplay();
    DisplayInfo info;
    if (!m_display->getDisplayInfo(id, info))
        return {};
    std::wstring uid;
    m_display->getUid(info, uid);
    return uid;
}

void AppSyncPlugin::readRestoreFlag()
{
    std::wstring restore;
    m_restore = m_storage != nullptr && m_storage->getString(IStorage::kUserScope, L"en_restore", restore, L"appsync")
                    ? static_cast<int>(std::wcstol(restore.c_str(), nullptr, 10))
                    : 0;
}

void AppSyncPlugin::buildSystemList()
{
    m_systemSet.assign(SystemIgnoreSet(false));
}

void AppSyncPlugin::pollTick()
{
    AppSyncStore* store = AppSyncStore::existing();
    // Polls queued before the exit's last save are not served: the monitors may be gone.
    if (store == nullptr || store->isEnabled() == 0 || m_stopping.load())
        return;
    AppID foreground;
    if (!foreground.fromForegroundWindow())
        return;
    evaluateApp(foreground);
    // A frame host whose application cannot be named yet, or explorer beside the desktop while
    // restoring, is looked at again a moment later; nothing else polls.
    // So is every application while a monitor is still being enumerated: whether it takes the
    // application's mode is not known yet, and it is served once it is.
    const bool again = foreground.isApplicationFrameHost() ||
                       (isRestoreEnabled() && AppID(L"($WinDir)\\explorer.exe", L"($*)", L"", 0, 0).compare(foreground) == 0 &&
                        !isDesktopWindow(foreground)) ||
                       aMonitorIsBeingEnumerated();
    auto* dispatcher = dynamic_cast<IExecute*>(product());
    if (!again || dispatcher == nullptr)
        return;
    std::shared_ptr<IVMKJob> retry =
        std::make_shared<MemberFuncJob<AppSyncPlugin>>(0, &AppSyncPlugin::postPoll, this);
    dispatcher->startTimer(kRetryTimerId, kRetryMs, false, &retry, nullptr);
}

bool AppSyncPlugin::aMonitorIsBeingEnumerated()
{
    auto* support = dynamic_cast<IDdcSupport*>(product() != nullptr ? product()->getPlugin(kDdcPluginId) : nullptr);
    std::list<DisplayInfo> records;
    if (support == nullptr || m_display == nullptr || !m_display->getActiveDisplayInfos(records))
        return false;
    return std::any_of(records.begin(), records.end(),
                       [support](const DisplayInfo& record) { return support->isBeingEnumerated(record.displayId); });
}

void AppSyncPlugin::postPoll()
{
    post(kPollJob, &AppSyncPlugin::pollTick, IVMKThread::kPostPriorityQueued);
}

void AppSyncPlugin::evaluateApp(const AppID& foreground)
{
    std::list<DWORD> covered;
    if (!GetAppWindowDisplays(this, m_display, foreground, &covered) || !action())
        return;
    std::list<int> displays;
    for (const DWORD id : covered)
        displays.push_back(static_cast<int>(id));
    action()->applyToDisplays(displays, foreground);
}

void AppSyncPlugin::saveStore()
{
    writeList(false);
}

void AppSyncPlugin::retryList()
{
    // Tried every few seconds while the file is held: the pages hear only what changed.
    writeList(true);
}

void AppSyncPlugin::writeList(bool onlyWhatChanged)
{
    AppSyncStore* store = AppSyncStore::existing();
    if (store == nullptr)
        return;
    const int loads = store->loadCount();
    const SaveAnswer answer = store->save();
    const bool readAgain = store->loadCount() != loads;
    // The list was read again (it could not be before): the pages show what it holds now.
    if (readAgain && !m_stopping.load())
        iconsAndNotice();
    if (!onlyWhatChanged || readAgain || answer.outcome != m_listAnswer.outcome)
        tellSave(SavedFile::List, answer);
}

void AppSyncPlugin::retryFilter()
{
    const bool wasHeld = isFilterHeld();
    const SaveAnswer answer = writeFilter();
    // Read at last: the pages show what the person removed, and that a refresh works again.
    if (wasHeld && !isFilterHeld() && !m_stopping.load())
        publish(L"setting_changed");
    if (answer.outcome != m_filterAnswer.outcome)
        tellSave(SavedFile::Filter, answer);
}

void AppSyncPlugin::tellSave(SavedFile file, const SaveAnswer& answer)
{
    (file == SavedFile::List ? m_listAnswer : m_filterAnswer) = answer;
    // At exit the last save job tells nobody.
    if (m_stopping.load() || product() == nullptr)
        return;
    if (answer.isRefused()) {
        SaveRefusedArgs args(answer.error);
        product()->fireDataEvent(kAppSyncPluginId, &args);
        return;
    }
    // A file written while the other's changes still wait: they are what the person hears of.
    const auto waits = [](const SaveAnswer& told) { return told.isWaiting(); };
    const auto inMemory = [](const SaveAnswer& told) { return told.outcome == SaveOutcome::WaitingInMemory; };
    if (!waits(m_listAnswer) && !waits(m_filterAnswer)) {
        publish(kSaveWrittenKey);
        return;
    }
    SaveWaitingArgs args(inMemory(m_listAnswer) || inMemory(m_filterAnswer));
    product()->fireDataEvent(kAppSyncPluginId, &args);
}

void AppSyncPlugin::tellStoreState()
{
    AppSyncStore* store = AppSyncStore::existing();
    if (store == nullptr)
        return;
    if (const std::optional<SaveAnswer> answer = store->takeSwitchSave())
        tellSave(SavedFile::List, *answer);
    else if (store->changesWait() && !m_listAnswer.isWaiting())
        tellSave(SavedFile::List, SaveAnswer::waiting());
}

void AppSyncPlugin::keepUnsaved()
{
    if (AppSyncStore* store = AppSyncStore::existing())
        store->atExit();
    m_filterChanges.atExit();
    // A filter file the system refused may take the changes now, as the list does at the last
    // save.
    if (m_filterUnwritten && !m_filterChanges.waiting())
        (void)writeFilter();
    // What it could not take stays beside it for the next start: refused, or refused after it was
    // held (the side file then holds only what waited before the refusal).
    if (m_filterUnwritten)
        (void)m_filterChanges.keep(m_filterError);
}

bool AppSyncPlugin::isListHeld()
{
    AppSyncStore* store = AppSyncStore::existing();
    return store != nullptr && store->isListHeld();
}

void AppSyncPlugin::removeRecord(int id)
{
    AppSyncStore* store = AppSyncStore::existing();
    AppID removed;
    // The list told next is the outcome: an application whose removal its file could not keep
    // stays in it.
    const int loads = store != nullptr ? store->loadCount() : 0;
    SaveAnswer answer;
    if (store != nullptr && store->removeSaved(id, removed, answer)) {
        onAppRemoved(removed);
        tellSave(SavedFile::List, answer);
    }
    if (store != nullptr && store->loadCount() != loads)
        saveAllIcons();
    publish(L"setting_changed");
}

void AppSyncPlugin::onDisplaysChanged()
{
    const std::wstring context = getContextName(0);
    AppSyncStore* store = AppSyncStore::existing();
    if (context.empty() || store == nullptr || m_stopping.load())
        return;
    store->switchContext(context);
    iconsAndNotice();
    tellStoreState();
}

void AppSyncPlugin::doClearFilter()
{
    WaitingChanges::Mark mark = 0;
    {
        auto held = m_filterChanges.hold();
        m_filter.clear();
        m_filterChanges.clear();
        m_filterUnwritten = true;
        mark = m_filterChanges.mark();
    }
    const std::wstring path = getFilterPath();
    if (path.empty())
        return;
    // Gone, the file holds nothing to keep; still there (held, or refused), what it holds is
    // cleared too once it can be written.
    if (DeleteFileW(path.c_str()) || GetLastError() == ERROR_FILE_NOT_FOUND) {
        m_filterChanges.taken(mark);
        m_filterUnwritten = false;
        tellSave(SavedFile::Filter, SaveAnswer::written());
        return;
    }
    const DWORD error = GetLastError();
    const SaveAnswer answer = FailedWriteAnswer(path, error);
    DebugPrint(L"AppSyncFilter: %ls could not be removed (%u)\n", path.c_str(), static_cast<unsigned>(error));
    m_filterError = error;
    tellSave(SavedFile::Filter, answer.isWaiting() ? m_filterChanges.keep(error) : answer);
}

void AppSyncPlugin::onLanguageChanged()
{
    if (action())
        action()->clearNames();
}

std::wstring AppSyncPlugin::getFilterPath()
{
    std::wstring folder;
    if (m_storage != nullptr)
        m_storage->getFolder(IStorage::kUserDataFolder, folder);
    if (folder.empty())
        return {};
    folder += L"\\appsync";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\appsync_filter.xml";
}

namespace {

// The user filter set as the target of the changes that wait for the filter file.
class FilterSetChanges : public IChangeTarget {
public:
    explicit FilterSetChanges(AppIDSet& set) : m_set(set) {}

    void put(const std::wstring&, const pugi::xml_node& entry) override
    {
        AppID id;
        if (ReadFilterEntry(entry, id))
            m_set.insert(id);
    }
    void remove(const std::wstring& key) override
    {
        std::set<AppID, AppIDKeyOrder> kept = m_set.copy();
        for (auto it = kept.begin(); it != kept.end();)
            it = FilterEntryKey(*it) == key ? kept.erase(it) : std::next(it);
        m_set.assign(std::move(kept));
    }
    void clear() override { m_set.clear(); }

private:
    AppIDSet& m_set;
};

} // namespace

void AppSyncPlugin::readFilter()
{
    const std::wstring path = getFilterPath();
    if (path.empty()) {
        m_filterState = FilterState::Known;
        return;
    }
    m_filterChanges.setFile(path);
    m_filterChanges.acceptOlderForm(&TakeOlderFilterSideFile);
    size_t made = 0;
    const StoreFileRead read = loadFilter(made);
    // Held, the file is looked at again every few seconds, so that what the person removed before
    // is known (and not added again by a refresh) once the other program lets go.
    if (read == StoreFileRead::Held && made == 0)
        (void)m_filterChanges.keep(ERROR_SHARING_VIOLATION);
    // The applications a former run removed but could not write: removed again, and written now
    // or once the file is free.
    if (made == 0)
        return;
    if (read == StoreFileRead::Held)
        tellSave(SavedFile::Filter, m_filterChanges.keep(ERROR_SHARING_VIOLATION));
    else
        tellSave(SavedFile::Filter, writeFilter());
}

StoreFileRead AppSyncPlugin::loadFilter(size_t& made)
{
    std::set<AppID, AppIDKeyOrder> entries;
    auto held = m_filterChanges.hold();
    const StoreFileRead read = ReadFilterFile(getFilterPath(), entries);
    // Held, the set stands in with what was removed meanwhile; missing, the filter is empty.
    if (read != StoreFileRead::Held)
        m_filter.assign(std::move(entries));
    FilterSetChanges target(m_filter);
    made = m_filterChanges.replay(target, read != StoreFileRead::Held);
    m_filterUnwritten = made != 0;
    m_filterState = read == StoreFileRead::Held ? FilterState::Held : FilterState::Known;
    return read;
}

void AppSyncPlugin::filterOut(const AppID& id)
{
    {
        auto held = m_filterChanges.hold();
        m_filter.insert(id);
        pugi::xml_document record;
        m_filterChanges.put(FilterEntryKey(id), AppendFilterEntry(record, id));
        m_filterUnwritten = true;
    }
    tellSave(SavedFile::Filter, writeFilter());
}

SaveAnswer AppSyncPlugin::writeFilter()
{
    const std::wstring path = getFilterPath();
    if (path.empty())
        return SaveAnswer::refused(ERROR_PATH_NOT_FOUND);
    if (!m_filterChanges.fileRead()) {
        // Saved over blind, the applications the person removed before would come back.
        size_t made = 0;
        if (ReadOpenError(path) == ERROR_SHARING_VIOLATION || loadFilter(made) == StoreFileRead::Held) {
            DebugPrint(L"AppSyncFilter: %ls still cannot be read; it was not saved%ls\n", path.c_str(),
                       m_filterUnwritten ? L", and the applications removed meanwhile wait for it" : L"");
            const SaveAnswer answer = m_filterChanges.keep(ERROR_SHARING_VIOLATION);
            // With no change made there is nothing to lose by waiting for the file.
            return m_filterUnwritten ? answer : SaveAnswer::written();
        }
    }
    WaitingChanges::Mark mark = 0;
    std::set<AppID, AppIDKeyOrder> entries;
    {
        auto held = m_filterChanges.hold();
        mark = m_filterChanges.mark();
        entries = m_filter.copy();
    }
    if (WriteFilterFile(path, entries)) {
        m_filterChanges.taken(mark);
        m_filterUnwritten = false;
        return SaveAnswer::written();
    }
    const DWORD error = GetLastError();
    m_filterError = error;
    const SaveAnswer answer = FailedWriteAnswer(path, error);
    DebugPrint(L"AppSyncFilter: %ls could not be written (%u); the applications removed meanwhile wait for a later "
               L"save\n",
               path.c_str(), static_cast<unsigned>(answer.error));
    return answer.isWaiting() ? m_filterChanges.keep(error) : answer;
}

AppTuningRecord AppSyncPlugin::newRecord(const std::wstring& key, const std::wstring& name)
{
    AppTuningRecord record;
    record.size = kAppTuningRecordSize;
    SetRecordText(record.action, noChangeText());
    SetRecordText(record.key, key);
    SetRecordText(record.name, name);
    return record;
}

bool AppSyncPlugin::setEnabled(bool on)
{
    if (AppSyncStore::existing() == nullptr)
        return isEnabled();
    // A switch the settings do not keep stays as it was: the next start would read it so.
    const wchar_t* text = on ? L"1" : L"0";
    if (m_storage != nullptr && !m_storage->setString(IStorage::kUserScope, L"enable_appsync", text)) {
        tellSettingRefused(L"enable_appsync", text, GetLastError());
        return isEnabled();
    }
    const int old = m_enabled.exchange(on ? 1 : 0);
    followSwitch(on);
    if (old != (on ? 1 : 0))
        publish(L"on_off");
    return isEnabled();
}

bool AppSyncPlugin::addApp(const std::wstring& displayName, const std::wstring& appKey)
{
    AppSyncStore* store = AppSyncStore::existing();
    if (store == nullptr)
        return false;
    std::wstring key = appKey;
    if (IsAppUserModelId(appKey) && appKey.find(L',') != std::wstring::npos)
        key = appKey.substr(0, appKey.find(L','));
    AppTuningRecord record = newRecord(key, displayName);
    if (store->add(&record, 1))
        return true;
    // The identity rule took it as an application already listed (the same program, or one of
    // the same name or description elsewhere): the person hears which one, so as not to look
    // for an entry that will never come.
    AppTuningRecord listed;
    if (store->findRecord(AppID(LowerCaseCopy(key), displayName, L"", 0, 0), listed) && product() != nullptr) {
        AppTakenArgs args(appKey, RecordText(listed.name), RecordText(listed.key));
        product()->fireDataEvent(kAppSyncPluginId, &args);
    }
    requestSave();
    return false;
}

bool AppSyncPlugin::addAppsByPath(const std::list<std::wstring>& paths)
{
    for (const std::wstring& path : paths)
        addAppByPath(path);
    requestSave();
    return true;
}

bool AppSyncPlugin::addAppByPath(const std::wstring& path)
{
    if (IsAppUserModelId(path)) {
        const size_t comma = path.find(L',');
        if (comma == std::wstring::npos) {
            const size_t bang = path.find(L'!');
            return addApp(bang == std::wstring::npos ? L"" : path.substr(bang + 1), path);
        }
        return addApp(path.substr(comma + 1), path.substr(0, comma));
    }
    wchar_t description[500] = {};
    GetFileDescription(path, description);
    return addApp(description, path);
}

bool AppSyncPlugin::commit()
{
    requestSave();
    return true;
}

bool AppSyncPlugin::refreshRunningApps()
{
    AppSyncStore* store = AppSyncStore::existing();
    if (store == nullptr)
        return false;
    // Without the filter as read, the applications the person removed would be added back: the
    // page says the refresh waits for the file.
    if (m_filterState.load() != FilterState::Known) {
        DebugPrint(L"AppSyncPlugin: the filter has not been read; the refresh adds nothing\n");
        postIconsAndNotice();
        return false;
    }
    AppEnumerator enumerator;
    int added = 0;
    AppID id;
    for (bool more = enumerator.enumerate(id); more; more = enumerator.next(id)) {
        if (ContainsSameApp(m_filter, id) || ContainsSameApp(m_systemSet, id))
            continue;
        AppTuningRecord record = newRecord(id.path.empty() ? id.exeName : id.path, id.name.empty() ? id.exeName : id.name);
        if (store->addWithId(id, record))
            ++added;
    }
    if (added > 0)
        requestSave();
    postIconsAndNotice();
    return added > 0;
}

void AppSyncPlugin::notifySettingChanged()
{
    postIconsAndNotice();
}

void AppSyncPlugin::postIconsAndNotice()
{
    post(0, &AppSyncPlugin::iconsAndNotice, IVMKThread::kPostPriority);
}

void AppSyncPlugin::iconsAndNotice()
{
    saveAllIcons();
    publish(L"setting_changed");
}

void AppSyncPlugin::requestSave()
{
    post(kSaveJob, &AppSyncPlugin::saveStore, IVMKThread::kPostPriority);
}

bool AppSyncPlugin::removeApp(int id)
{
    postJob(std::make_shared<MemberFuncJob_T1<AppSyncPlugin, int>>(0, &AppSyncPlugin::removeRecord, this, id),
            IVMKThread::kPostPriority);
    return true;
}

bool AppSyncPlugin::getActionValues(int display, std::list<std::wstring>& out)
{
    return action() && action()->getActionValues(display, out);
}

bool AppSyncPlugin::getActions(int display, std::list<std::wstring>& out)
{
    return action() && action()->getActions(display, out);
}

bool AppSyncPlugin::getFilterList(std::list<AppFilterEntry>& out)
{
    out.clear();
    MapLock::Guard guard(m_filterEntriesLock);
    out = m_filterEntries;
    return true;
}

int AppSyncPlugin::getAppCount()
{
    AppSyncStore* store = AppSyncStore::existing();
    return store != nullptr ? store->getCount() : 0;
}

bool AppSyncPlugin::getAppRecords(AppTuningRecord* records, int& count)
{
    AppSyncStore* store = AppSyncStore::existing();
    if (store == nullptr)
        return false;
    store->getRecords(records, count);
    return true;
}

bool AppSyncPlugin::getDisplayRecords(AppTuningRecord* records, int& count)
{
    AppSyncStore* store = AppSyncStore::existing();
    if (store == nullptr)
        return false;
    store->getDisplayRecords(this, records, count);
    return true;
}

bool AppSyncPlugin::setAppAction(int id, const std::wstring& action, int reserved)
{
    AppSyncStore* store = AppSyncStore::existing();
    AppTuningRecord record;
    if (reserved != 0 || store == nullptr || !store->getRecordById(id, record))
        return true;
    std::wstring internal = action;
    if (this->action())
        this->action()->untranslate(internal);
    if (internal == RecordText(record.action))
        return true;
    SetRecordText(record.action, internal);
    record.nopoll = 0;
    if (store->findRecord(AppID(RecordText(record.key), RecordText(record.name), L"", 0, 0), record)) {
        SetRecordText(record.action, internal);
        record.nopoll = 0;
        store->update(record);
        requestSave();
    }
    return true;
}

int AppSyncPlugin::clearFilter()
{
    post(0, &AppSyncPlugin::doClearFilter, IVMKThread::kPostPriority);
    return 0;
}

bool AppSyncPlugin::setRestoreEnabled(bool on)
{
    const wchar_t* text = on ? L"1" : L"0";
    if (m_storage != nullptr && !m_storage->setString(IStorage::kUserScope, L"en_restore", text, L"appsync")) {
        tellSettingRefused(L"en_restore", text, GetLastError());
        return isRestoreEnabled();
    }
    m_restore = on ? 1 : 0;
    return isRestoreEnabled();
}

void AppSyncPlugin::getRestoreAction(std::wstring& out, int display)
{
    out = getState() == kPluginRunning && action() ? action()->getRestoreAction(display) : std::wstring();
}

bool AppSyncPlugin::setRestoreAction(int display, const std::wstring& action)
{
    if (getState() != kPluginRunning || !this->action())
        return false;
    // The engine leaves the settings' reason of a choice they did not keep as the last error.
    SetLastError(ERROR_SUCCESS);
    if (this->action()->setRestoreAction(display, action))
        return true;
    if (const DWORD error = GetLastError(); error != ERROR_SUCCESS)
        tellSettingRefused(L"desktop_action", action, error);
    return false;
}

bool AppSyncPlugin::lookupAppRecord(const AppID& id, AppTuningRecord* out)
{
    AppSyncStore* store = AppSyncStore::existing();
    AppTuningRecord found;
    if (store == nullptr || out == nullptr || !store->findRecord(id, found))
        return false;
    *out = found;
    return RecordText(found.action) != LoadResString(kNoChangeStringId, L"");
}

void AppSyncPlugin::onFilesDropped(const std::list<std::wstring>& paths, const std::map<std::wstring, HICON>& icons)
{
    // Reached from the page's drop, which knows no product: the plug-in finds itself through the
    // store's product.
    AppSyncStore* store = AppSyncStore::existing();
    IAppSync* appSync = store != nullptr ? store->appSync() : nullptr;
    if (appSync == nullptr) {
        // The icons were handed over to be written and destroyed; nobody writes them now.
        for (const auto& [name, icon] : icons) {
            if (icon != nullptr)
                DestroyIcon(icon);
        }
        return;
    }
    appSync->saveIcons(icons);
    appSync->addAppsByPath(paths);
    appSync->notifySettingChanged();
    appSync->requestSave();
}

} // namespace VMK
