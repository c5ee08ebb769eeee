/*
 * Keeps the monitor list and the user's current display and screen for the displays plug-in,
 * answering IDisplay and IDisplayEdid. enumerate() builds a snapshot outside the record lock,
 * gives it identities and modes, lets completeSnapshot() add to it, then swaps it into the record
 * and EDID maps, each under its own lock. Readers work on DisplayTable copies taken under the
 * record lock, so no lookup holds that lock while it works. The current display and screen are
 * atomics; a change of either stores the chosen identity in the user's settings and fires a data
 * event. System events go to m_changeEvents, which schedules re-enumerations on the plug-in's own
 * job thread.
 */
#include "DisplaysManager.h"

#include "DispIdentifyWnd.h"
#include "DisplayEnumerator.h"
#include "DisplaySetDiff.h"
#include "TwinIdentities.h"

#include <DataEventArgs.h>
#include <IExecute.h>
#include <IProduct.h>
#include <IStorage.h>
#include <SystemEventId.h>
#include <VmkUiThread.h>

#include <algorithm>
#include <cstring>

namespace VMK {

namespace {

// How long the destructor waits for the job thread to stop before it deletes it.
constexpr DWORD kJobThreadStopMs = 2000;

// What the first " (" of a stored identity leaves: its model id.
std::wstring modelIdOfUid(const std::wstring& uid)
{
    // Example: "ABC0001 (2)" gives "ABC0001"; with no " (" find() returns npos and substr() keeps
    // the whole string.
    return uid.substr(0, uid.find(L" ("));
}

} // namespace

// The static_cast hands the topology and settings bases the IDisplay subobject of this object;
// IDisplay is listed before them, so it is already constructed when they take the reference.
DisplaysManager::DisplaysManager(IProduct* product)
    : PlugInBase(product, kDisplaysPluginId),
      DisplayTopology(static_cast<IDisplay&>(*this)),
      DisplaySettings(static_cast<IDisplay&>(*this))
{
    // A failed start leaves m_thread null; the plug-in still runs, but post() then returns false.
    m_thread = VmkUiThread::create();
    if (!m_thread)
        OutputDebugStringW(L"DisplaysManager: the job thread could not be started\n");
}

DisplaysManager::~DisplaysManager()
{
    // Subscriptions go first so that no system event arrives during teardown. The overlays are
    // stopped only when this plug-in started them, and the thread is stopped and deleted before
    // the hotkey manager is released.
    dropSubscriptions();
    if (m_overlaysStarted)
        DispIdentifyWnd::stop();
    if (m_thread) {
        m_thread->stop(kJobThreadStopMs);
        delete m_thread;
    }
    // No job can reach the manager any more.
    setHotkeyManager(nullptr);
    m_hotkeyManager.reset();
    // The maps are emptied under their locks, so a reader still holding a lock finishes before the
    // maps change.
    MapLock::Guard records(m_recordsLock);
    m_records.clear();
    MapLock::Guard edids(m_edidsLock);
    m_edids.clear();
}

bool DisplaysManager::getName(std::wstring& name)
{
    name = L"DisplaysManager";
    return true;
}

void DisplaysManager::init()
{
    // Events are subscribed before the first enumeration, and the hotkey manager and overlays are
    // started only after records exist.
    subscribeSystemEvents();
    enumerate();
    startServices();
    // Announced a second time for dependants that subscribed while the first went out.
    announceRunning(2);
}

void DisplaysManager::subscribeSystemEvents()
{
    // One subscription per event id; onSystemEvent() receives all three on the same object.
    for (const int event : {kDisplayChanged, kHotkey, kSessionChanged})
        listener().subscribe(product(), event, static_cast<ISystemEvent*>(this));
}

void DisplaysManager::startServices()
{
    // Both guards let startServices() run again without making a second manager or restarting the
    // overlays. The manager is registered with setHotkeyManager() before its init() runs.
    if (!m_hotkeyManager) {
        m_hotkeyManager = makeHotkeyManager();
        setHotkeyManager(m_hotkeyManager.get());
        m_hotkeyManager->init();
    }
    if (!m_overlaysStarted)
        m_overlaysStarted = DispIdentifyWnd::start(*this, product());
}

void DisplaysManager::announceRunning(int announcements)
{
    // The loop starts at 1, so it fires announcements - 1 events beyond whatever enterState()
    // does: init()'s 2 gives one extra. It stops early when there is no product.
    if (getState() == kPluginRunning)
        return;
    enterState(kPluginRunning);
    for (int again = 1; again < announcements && product(); ++again)
        product()->firePluginEvent(kDisplaysPluginId, kPluginRunning);
}

void DisplaysManager::changeRecords(const std::function<void(DisplayRecordMap&)>& change)
{
    // The callback runs under the record lock and changes the live map, not a copy.
    MapLock::Guard guard(m_recordsLock);
    change(m_records);
}

std::unique_ptr<DisplaySettingManager> DisplaysManager::makeHotkeyManager()
{
    return std::make_unique<DisplaySettingManager>(product(), *this, *this);
}

void DisplaysManager::enumerate()
{
    // The snapshot is built and completed before either swap, so readers never see a half-built
    // record.
    MapLock::Guard oneAtATime(m_enumerationLock);
    DisplaySnapshot snapshot = DisplayEnumerator::enumerate();
    TwinIdentities::assign(snapshot, storage());
    refreshModes(snapshot.records);
    completeSnapshot(snapshot);
    {
        MapLock::Guard guard(m_recordsLock);
        // The old records end up in the snapshot and are freed when it goes out of scope, after
        // the lock is released.
        m_records.swap(snapshot.records);
    }
    {
        MapLock::Guard guard(m_edidsLock);
        m_edids.swap(snapshot.edids);
    }

    std::wstring stored;
    // When the stored identity finds no display, or none is stored, the result is 0.
    // isValidDisplay() rejects 0, and defaultDisplay() is used instead.
    DWORD current = readSetting(kDisplaySetting, stored) ? findByUid(stored, false) : 0;
    if (!isValidDisplay(current))
        current = defaultDisplay();
    m_currentDisplay.exchange(current);
    // The choice is written back, so a fallback replaces a stored identity that no longer matches.
    // No event is fired here.
    storeUidOf(kDisplaySetting, current);
    restoreCurrentScreen();
}

// The brand hook; here it adds nothing.
void DisplaysManager::completeSnapshot(DisplaySnapshot&) {}

void DisplaysManager::selectFirstDisplay()
{
    const DisplayTable displays = table();
    if (displays.records().empty())
        return;
    // The first record's id becomes current; with no records both the current id and the stored
    // identity are left as they were.
    const DWORD first = displays.records().begin()->first;
    m_currentDisplay.exchange(first);
    storeUidOf(kDisplaySetting, first);
}

void DisplaysManager::restoreCurrentScreen()
{
    const DisplayTable displays = table();

    // An identity stored before names its screen: the monitor of that identity (of two of one
    // model, the one stored), else the first of its model. One without a model names nothing
    // (it would pick any monitor without an EDID).
    std::wstring stored;
    if (readSetting(kScreenSetting, stored)) {
        const DWORD same = displays.findByUid(stored, false);
        // A match without a model falls through to the model search, which skips empty models, so
        // such an identity ends in the current-display branch below.
        if (same != 0 && !displays.find(same)->modelId.empty()) {
            m_currentScreen.exchange(displays.screenOf(same));
            return;
        }
        // Example: a stored "ABC0001 (2)" whose monitor is gone gives the model "ABC0001", and the
        // first active record of that model supplies the screen.
        const std::wstring modelId = modelIdOfUid(stored);
        for (const auto& [id, record] : displays.records()) {
            if (!modelId.empty() && record.isActive && record.modelId == modelId) {
                m_currentScreen.exchange(displays.screenOf(id));
                return;
            }
        }
    }

    const DWORD current = m_currentDisplay.load();
    if (displays.isActive(current)) {
        const DWORD screen = displays.screenOf(current);
        // Only this branch writes the screen back, and only when the screen changed.
        if (m_currentScreen.exchange(screen) != screen)
            storeUidOf(kScreenSetting, screen);
        return;
    }

    // The last fallback is the first active display, else the first record even if inactive, else
    // 0. The choice is not stored.
    const std::vector<DWORD> active = displays.activeIds();
    DWORD first = 0;
    if (!active.empty())
        first = active.front();
    else if (!displays.records().empty())
        first = displays.records().begin()->first;
    m_currentScreen.exchange(first == 0 ? 0 : displays.screenOf(first));
}

bool DisplaysManager::screenFollowsDisplay()
{
    // Always true here; a derived class can return false to let the screen stay put when the
    // display changes.
    return true;
}

DWORD DisplaysManager::screenOf(DWORD id)
{
    return table().screenOf(id);
}

DWORD DisplaysManager::defaultDisplay()
{
    const DisplayTable displays = table();
    return displays.records().empty() ? 0 : displays.records().begin()->first;
}

bool DisplaysManager::isValidDisplay(DWORD id)
{
    // Only 0 is rejected here.
    return id != 0;
}

int DisplaysManager::getDisplayIndex(DWORD display)
{
    return table().displayIndex(resolveDisplay(display));
}

DWORD DisplaysManager::resolveDisplay(DWORD display)
{
    const DWORD id = table().resolve(display);
    // When the table resolves the argument to 0, the current display is used. Every lookup that
    // goes through resolveDisplay() therefore falls back to it.
    return id != 0 ? id : getCurrentDisplay();
}

int DisplaysManager::getScreenIndex(DWORD display)
{
    const DWORD id = resolveDisplay(display);
    return table().screenIndex(id);
}

DWORD DisplaysManager::getScreenId(int index)
{
    return table().screenId(index);
}

DWORD DisplaysManager::findByUid(const std::wstring& uid, bool all)
{
    return table().findByUid(uid, all);
}

DWORD DisplaysManager::findByModelSerial(const std::wstring& modelId, const std::wstring& serial, bool all)
{
    return table().findByModelSerial(modelId, serial, all);
}

void DisplaysManager::getUid(const DisplayInfo& record, std::wstring& uid)
{
    uid = DisplayTable::uidOf(record);
}

DWORD DisplaysManager::getCurrentDisplay()
{
    // 0 means nothing has been chosen yet. The choice is made lazily and stored by
    // selectFirstDisplay().
    if (m_currentDisplay.load() == 0)
        selectFirstDisplay();
    return m_currentDisplay.load();
}

DWORD DisplaysManager::setCurrentDisplay(DWORD display)
{
    const DWORD id = resolveDisplay(display);
    const DisplayTable displays = table();
    // An id without a record leaves the choice unchanged and returns it.
    if (displays.find(id) == nullptr)
        return m_currentDisplay.load();
    // Choosing the current display again returns early, storing nothing and firing no event.
    if (m_currentDisplay.exchange(id) == id)
        return id;
    // The screen follows silently: its identity is stored, but only the display event is fired.
    if (screenFollowsDisplay()) {
        const DWORD screen = displays.screenOf(id);
        if (m_currentScreen.exchange(screen) != screen)
            storeUidOf(kScreenSetting, screen);
    }
    storeUidOf(kDisplaySetting, id);
    fireEvent(kDisplayChangedKey);
    return m_currentDisplay.load();
}

bool DisplaysManager::getDisplayInfo(DWORD display, DisplayInfo& record)
{
    return recordOf(resolveDisplay(display), record);
}

bool DisplaysManager::getDisplayInfos(bool all, std::list<DisplayInfo>& records)
{
    // The list is always replaced and the call always returns true, even when no record qualifies.
    records.clear();
    const DisplayTable displays = table();
    for (const auto& [id, record] : displays.records())
        if (all || record.isActive)
            records.push_back(record);
    return true;
}

bool DisplaysManager::getActiveDisplayInfos(std::list<DisplayInfo>& records)
{
    return getDisplayInfos(false, records);
}

bool DisplaysManager::getEdid(DWORD display, BYTE* buffer, DWORD size)
{
    const DWORD id = resolveDisplay(display);
    EdidBlock edid;
    {
        MapLock::Guard guard(m_edidsLock);
        const auto it = m_edids.find(id);
        if (it == m_edids.end())
            return false;
        // The block is copied out so that the memcpy below runs without the EDID lock.
        edid = it->second;
    }
    // Size 0 only asks whether an EDID exists; the buffer is not touched.
    if (size == 0)
        return true;
    if (buffer == nullptr)
        return false;
    // A buffer larger than the block receives only the block's bytes; a smaller one receives its
    // first size bytes.
    std::memcpy(buffer, edid.data(), std::min<size_t>(size, edid.size()));
    return true;
}

DWORD DisplaysManager::findByEdid(const BYTE* edid, DWORD size)
{
    // Only a buffer of exactly one block's size is compared, byte for byte against whole blocks.
    if (edid == nullptr || size != EdidBlock{}.size())
        return 0;
    EdidMap edids;
    {
        MapLock::Guard guard(m_edidsLock);
        edids = m_edids;
    }
    const DisplayTable displays = table();
    for (const auto& [id, block] : edids)
        if (displays.isActive(id) && std::equal(block.begin(), block.end(), edid))
            return id;
    return 0;
}

DWORD DisplaysManager::setCurrentScreen(DWORD display)
{
    const DWORD id = resolveDisplay(display);
    const DisplayTable displays = table();
    // Only an active display can become the screen.
    if (!isDisplayId(id) || !displays.isActive(id))
        return m_currentScreen.load();
    const DWORD screen = displays.screenOf(id);
    if (m_currentScreen.exchange(screen) == screen)
        return screen;
    storeUidOf(kScreenSetting, screen);
    // The display follows the screen. setCurrentDisplay() then finds the screen already set, so it
    // stores nothing more, and its display event goes out before the screen event below.
    if (id != m_currentDisplay.load() && screenFollowsDisplay())
        setCurrentDisplay(id);
    fireEvent(kScreenChangedKey);
    return m_currentScreen.load();
}

DWORD DisplaysManager::getCurrentScreen()
{
    // The stored id is passed through screenOf() because after an enumeration another member of a
    // clone group may stand for the screen.
    if (m_currentScreen.load() == 0)
        restoreCurrentScreen();
    const DWORD stored = m_currentScreen.load();
    const DWORD screen = screenOf(stored);
    if (screen != stored)
        m_currentScreen.exchange(screen);
    return screen;
}

bool DisplaysManager::getScreenInfo(int index, DisplayInfo& record)
{
    const std::list<DisplayInfo> screens = table().screens();
    // Indexes are 1-based: 1 is the first screen, while 0 or anything above the count gives false.
    if (index < 1 || static_cast<size_t>(index) > screens.size())
        return false;
    record = *std::next(screens.begin(), index - 1);
    return true;
}

bool DisplaysManager::getScreenInfos(std::list<DisplayInfo>& records)
{
    records = table().screens();
    return !records.empty();
}

bool DisplaysManager::setNativeResolution(DWORD display)
{
    DisplayInfo record;
    if (!getDisplayInfo(display, record))
        return false;

    DEVMODEW native{};
    native.dmSize = sizeof(native);
    native.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    // The native mode is requested at 32 bits per pixel with the record's native size and rate.
    native.dmBitsPerPel = 32;
    native.dmPelsWidth = static_cast<DWORD>(record.nativeWidth);
    native.dmPelsHeight = static_cast<DWORD>(record.nativeHeight);
    native.dmDisplayFrequency = static_cast<DWORD>(record.nativeRefreshRate);

    // Without the current mode neither the orientation nor the need for a change is known.
    DEVMODEW current{};
    current.dmSize = sizeof(current);
    if (!EnumDisplaySettingsW(record.adapterName.c_str(), ENUM_CURRENT_SETTINGS, &current))
        return false;
    // On a display rotated by 90 or 270 degrees, width and height are swapped: native 1920x1080 is
    // requested as 1080x1920.
    if (current.dmDisplayOrientation == DMDO_90 || current.dmDisplayOrientation == DMDO_270)
        std::swap(native.dmPelsWidth, native.dmPelsHeight);
    // Already at the native size: nothing is changed and the answer is false.
    if (native.dmPelsWidth == current.dmPelsWidth && native.dmPelsHeight == current.dmPelsHeight)
        return false;

    // CDS_UPDATEREGISTRY also stores the mode in the registry, so it stays after a restart.
    LONG result = ChangeDisplaySettingsExW(record.adapterName.c_str(), &native, nullptr, CDS_UPDATEREGISTRY, nullptr);
    if (result == DISP_CHANGE_BADMODE) {
        // The size alone, at whatever depth and rate the driver offers with it.
        native.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
        result = ChangeDisplaySettingsExW(record.adapterName.c_str(), &native, nullptr, CDS_UPDATEREGISTRY, nullptr);
    }
    return result == DISP_CHANGE_SUCCESSFUL;
}

void DisplaysManager::identify()
{
    if (!DispIdentifyWnd::identify())
        OutputDebugStringW(L"DisplaysManager: the identify overlays are not running\n");
}

bool DisplaysManager::reEnumerate()
{
    // The records before the enumeration are kept so the diff can pair old ids with new ones. The
    // call always returns true.
    const DisplayRecordMap before = table().records();
    enumerate();
    std::vector<DispConfigChangedEventArgs::IdPair> pairs;
    const bool changed = diffDisplays(before, pairs);
    DisplayChangeEvents::publish(product(), changed, std::move(pairs));
    return true;
}

void DisplaysManager::reEnumerateLater()
{
    // The delayed form takes the records as they stand now as its "before".
    reEnumerateDelayed(table().records());
}

bool DisplaysManager::diffDisplays(const DisplayRecordMap& before,
                                   std::vector<DispConfigChangedEventArgs::IdPair>& pairs)
{
    return diffDisplaySets(before, table().records(), pairs);
}

void DisplaysManager::scheduleReEnumeration(DWORD delayMs, const DisplayRecordMap& before)
{
    m_changeEvents.schedule(product(), m_thread, delayMs, before);
}

void DisplaysManager::reEnumerateDelayed(const DisplayRecordMap& before)
{
    scheduleReEnumeration(DisplayChangeEvents::kReEnumerationDelayMs, before);
}

void DisplaysManager::onSystemEvent(int id, SystemEventArgs* args)
{
    m_changeEvents.onSystemEvent(id, args, hotkeyManager());
}

bool DisplaysManager::post(std::shared_ptr<IVMKJob>* job, std::shared_ptr<WorkOperation>* token)
{
    IExecute* execute = dynamic_cast<IExecute*>(product());
    // Posting needs a product that implements IExecute and a running job thread.
    if (execute == nullptr || m_thread == nullptr)
        return false;
    return execute->runOnThread(m_thread, job, token, IVMKThread::kPostPriority);
}

bool DisplaysManager::getAllDisplayInfos(std::list<DisplayInfo>& records)
{
    getDisplayInfos(true, records);
    // Inactive displays are included; the answer is false only when there are no records at all.
    return !records.empty();
}

bool DisplaysManager::setBackendKey(DWORD displayId, std::int32_t low, std::int32_t high)
{
    // The key is set on the live record under the lock. An unknown id is ignored, and the call
    // returns true in both cases.
    MapLock::Guard guard(m_recordsLock);
    const auto it = m_records.find(displayId);
    if (it != m_records.end())
        it->second.backendKey = DisplayInfo::BackendKey{low, high};
    return true;
}

bool DisplaysManager::getBackendKey(DWORD display, std::int32_t key[2])
{
    const DWORD id = resolveDisplay(display);
    // Only screens are searched, so a display that does not stand for its screen gives false.
    const std::list<DisplayInfo> screens = table().screens();
    for (const DisplayInfo& screen : screens) {
        if (static_cast<DWORD>(screen.displayId) == id) {
            key[0] = screen.backendKey.low;
            key[1] = screen.backendKey.high;
            return true;
        }
    }
    return false;
}

bool DisplaysManager::getSerial(const BYTE* edid, std::wstring& serial) const
{
    return m_decoder.getSerial(edid, serial);
}

bool DisplaysManager::getMonitorName(const BYTE* edid, std::wstring& name) const
{
    return m_decoder.getMonitorName(edid, name);
}

bool DisplaysManager::getModelId(const BYTE* edid, std::wstring& modelId) const
{
    return m_decoder.getModelId(edid, modelId);
}

DisplayTable DisplaysManager::table()
{
    MapLock::Guard guard(m_recordsLock);
    // The copy is taken under the lock; the caller then reads it without any lock.
    return DisplayTable(m_records);
}

bool DisplaysManager::recordOf(DWORD id, DisplayInfo& record)
{
    MapLock::Guard guard(m_recordsLock);
    const auto it = m_records.find(id);
    if (it == m_records.end())
        return false;
    record = it->second;
    return true;
}

IStorage* DisplaysManager::storage()
{
    // Null when the product does not implement IStorage; readSetting() then answers false and
    // writeSetting() does nothing.
    return dynamic_cast<IStorage*>(product());
}

bool DisplaysManager::readSetting(const wchar_t* name, std::wstring& value)
{
    IStorage* settings = storage();
    return settings != nullptr && settings->getString(IStorage::kUserScope, name, value);
}

void DisplaysManager::writeSetting(const wchar_t* name, const std::wstring& value)
{
    IStorage* settings = storage();
    // A failed write is only traced; the in-memory choice stays.
    if (settings != nullptr && !settings->setString(IStorage::kUserScope, name, value))
        OutputDebugStringW(L"DisplaysManager: a display choice could not be stored\n");
}

void DisplaysManager::storeUidOf(const wchar_t* name, DWORD id)
{
    DisplayInfo record;
    // A display id without a record stores nothing, leaving the old identity in place.
    if (recordOf(id, record))
        writeSetting(name, DisplayTable::uidOf(record));
}

void DisplaysManager::fireEvent(const wchar_t* key)
{
    // Without a product no event can go out.
    if (product() == nullptr)
        return;
    DataEventArgs args(key);
    product()->fireDataEvent(kDisplaysPluginId, &args);
}

} // namespace VMK
