/*
 * Sets a monitor's application mode from the foreground application. For each display, apply()
 * looks up the stored action name, turns it into a VCP value through the current family's mode
 * table and writes it over the DDC plug-in. It skips the write when the display is already
 * recorded with that name. m_displayActions holds that per-display record: successful writes and
 * onVcpChanged reports fill it, and a refused value erases it. selectModeTable copies one family's
 * tables into m_currentModes and m_names for apply, getAction and translate to read, while the
 * desktop (restore) action is loaded from and saved to user settings under m_restoreLock.
 */
#include "AppSyncAction_TAVO.h"

#include "AppSyncModeTables.h"
#include "AppSyncStore.h"

#include <ColourModeRule.h>
#include <ColorUtilityServices.h>
#include <DebugPrint.h>
#include <FrameworkTrace.h>
#include <IPlugin.h>
#include <IProduct.h>
#include <ResourceString.h>
#include <TrayMessage.h>
#include <VcpEventArgs.h>

#include <algorithm>
#include <cwchar>

namespace VMK {
namespace {

constexpr wchar_t kRestoreSetting[] = L"desktop_action";
constexpr wchar_t kRestoreSection[] = L"appsync";
// Used and stored on the first init that finds no desktop action in the settings.
constexpr wchar_t kDefaultRestore[] = L"Racing";

std::map<std::wstring, std::wstring> loadNames(const std::map<std::wstring, UINT>& ids)
{
    std::map<std::wstring, std::wstring> names;
    for (const auto& [internal, id] : ids)
        names[internal] = LoadResString(id, internal.c_str());
    return names;
}

// Holds the critical section for one scope, so every return leaves it.
class RestoreLock {
public:
    explicit RestoreLock(CRITICAL_SECTION& lock) : m_lock(lock) { EnterCriticalSection(&m_lock); }
    ~RestoreLock() { LeaveCriticalSection(&m_lock); }
    RestoreLock(const RestoreLock&) = delete;
    RestoreLock& operator=(const RestoreLock&) = delete;

private:
    CRITICAL_SECTION& m_lock;
};

} // namespace

AppSyncAction_TAVO::AppSyncAction_TAVO(IProduct* product) : AppSyncAction(product)
{
    // The lock must exist before init() takes it. Called from the constructor, init() runs this
    // class's override.
    InitializeCriticalSection(&m_restoreLock);
    init();
}

AppSyncAction_TAVO::~AppSyncAction_TAVO()
{
    DeleteCriticalSection(&m_restoreLock);
}

void AppSyncAction_TAVO::init()
{
    reloadNames();
    m_gamingModes.replace(GamingModeTable());
    m_commercialModes.replace(CommercialModeTable());
    // Mode tables and names are ready before the base looks up the displays plug-in and the DDC
    // plug-in is cached.
    AppSyncAction::init();
    if (product() != nullptr)
        m_ddc = dynamic_cast<IDdc*>(product()->getPlugin(kDdcPluginId));
    IStorage* settings = storage();
    if (settings == nullptr)
        return;
    std::wstring restore;
    if (settings->getString(IStorage::kUserScope, kRestoreSetting, restore, kRestoreSection)) {
        RestoreLock lock(m_restoreLock);
        m_restoreAction = restore;
    } else {
        {
            RestoreLock lock(m_restoreLock);
            m_restoreAction = kDefaultRestore;
        }
        // Stores the default after the lock is released; a failed store is only logged and the
        // default stays in memory.
        if (!settings->setString(IStorage::kUserScope, kRestoreSetting, kDefaultRestore, kRestoreSection))
            DebugPrint(L"[AppSyncAction_TAVO] the default desktop action was not stored (%lu)\n", GetLastError());
    }
}

void AppSyncAction_TAVO::reloadNames()
{
    m_gamingNames.replace(loadNames(GamingNameIds()));
    m_commercialNames.replace(loadNames(CommercialNameIds()));
}

void AppSyncAction_TAVO::selectModeTable(int family)
{
    // Between these clears and the replaces below, lookups see empty tables.
    m_names.clear();
    m_currentModes.clear();
    // Each source is copied under its own lock and the copy swapped in under the destination's:
    // reloadNames may rebuild the name sets meanwhile on a language change.
    std::map<int, std::wstring> modes;
    std::map<std::wstring, std::wstring> names;
    if (family == kGamingFamily) {
        m_gamingModes.copyTo(modes);
        m_gamingNames.copyTo(names);
    } else {
        m_commercialModes.copyTo(modes);
        m_commercialNames.copyTo(names);
    }
    m_currentModes.replace(std::move(modes));
    m_names.replace(std::move(names));
}

IDdc* AppSyncAction_TAVO::ddc()
{
    IDdc* known = m_ddc.load();
    // Retries the lookup on each call while nothing is cached, so a DDC plug-in that appears after
    // init is still found.
    if (known == nullptr && product() != nullptr) {
        known = dynamic_cast<IDdc*>(product()->getPlugin(kDdcPluginId));
        m_ddc = known;
    }
    return known;
}

IStorage* AppSyncAction_TAVO::storage() const
{
    return dynamic_cast<IStorage*>(product());
}

std::wstring AppSyncAction_TAVO::displayKey(int display)
{
    DisplayInfo info;
    if (m_display == nullptr || !m_display->getDisplayInfo(static_cast<DWORD>(display), info))
        return {};
    std::wstring uid;
    m_display->getUid(info, uid);
    wchar_t id[16];
    // Key example: display id 3 gives the uid followed by "#00000003"; an unknown display gives an
    // empty key.
    std::swprintf(id, 16, L"#%08x", static_cast<unsigned>(info.displayId));
    return uid + id;
}

bool AppSyncAction_TAVO::apply(int display, const std::wstring& name)
{
    traceInfo(L"[AppSyncAction::apply] D:%d sAction: %ls\n", display, name.c_str());
    IDdc* channel = ddc();
    std::list<int> values;
    if (!ColourModesOpen(channel, display, &values))
        return false;
    std::map<int, std::wstring> modes;
    m_currentModes.copyTo(modes);
    // Reverse lookup: the first value in ascending order whose name equals the requested one.
    int value = -1;
    for (const auto& [mode, modeName] : modes) {
        if (modeName == name) {
            value = mode;
            break;
        }
    }
    // A name the current table lacks is never written.
    if (value < 0)
        return false;
    // The table in force is the shown monitor's family: its value for the name means another
    // mode, or none, on a monitor of the other family, which does not list it.
    if (!values.empty() && std::find(values.begin(), values.end(), value) == values.end())
        return false;
    const std::wstring key = displayKey(display);
    std::wstring current;
    if (!key.empty())
        m_displayActions.get(key, current);
    // Skips the write when this display is already recorded with the name. An empty key leaves
    // current empty, so the check cannot skip.
    if (current == name)
        return false;
    // A write the plug-in refuses (re-enumerating, no channel) records nothing: the next apply
    // of this mode writes again instead of finding it already set.
    if (!channel->setVcp(display, kAppModeCode, value, nullptr))
        return false;
    if (!key.empty())
        m_displayActions.set(key, name);
    // The first mode recorded for a display has an empty old name and shows no message.
    showChange(current, name);
    return true;
}

bool AppSyncAction_TAVO::apply(std::list<int> displays, const std::wstring& key)
{
    traceInfo(L"[AppSyncAction::apply] number of display:0x%x sApp: %ls\n", static_cast<unsigned>(displays.size()),
              key.c_str());
    // Without the store or the displays plug-in nothing is applied.
    AppSyncStore* store = AppSyncStore::existing();
    if (store == nullptr || m_display == nullptr)
        return false;
    bool any = false;
    for (const int display : displays) {
        DisplayInfo info;
        if (!m_display->getDisplayInfo(static_cast<DWORD>(display), info))
            continue;
        std::wstring uid;
        m_display->getUid(info, uid);
        std::wstring name;
        // Each display uses the action stored for its own uid and this application. The result is
        // true if any display changed; a display whose info cannot be read is skipped.
        store->lookupAction(uid, key, name);
        if (apply(display, name))
            any = true;
    }
    return any;
}

void AppSyncAction_TAVO::showChange(const std::wstring& oldName, const std::wstring& newName)
{
    if (oldName.empty())
        return;
    if (product() != nullptr) {
        auto* preferences = dynamic_cast<IPreference*>(product()->getPlugin(kPreferencePluginId));
        // Messaging is off only when the preference plug-in exists and says so.
        if (preferences != nullptr && !preferences->getAppSyncMessaging())
            return;
    }
    std::wstring from = oldName;
    std::wstring to = newName;
    translate(from);
    translate(to);
    // Shows both names translated, as "Old -> New".
    ShowTrayMessage((from + L" -> " + to).c_str());
}

bool AppSyncAction_TAVO::getAction(int display, std::wstring& out)
{
    traceInfo(L"[AppSyncAction::getAction] D:%d\n", display);
    IDdc* channel = ddc();
    int type = 0;
    int maximum = 0;
    int current = 0;
    if (channel == nullptr || !channel->queryVcp(display, kAppModeCode, type, maximum, current))
        return false;
    out.clear();
    // An unknown current value still answers true, with out left empty.
    m_currentModes.get(current, out);
    return true;
}

bool AppSyncAction_TAVO::getActionValues(int display, std::list<std::wstring>& out)
{
    out.clear();
    // Display 0 means the current display.
    if (display == 0 && m_display != nullptr)
        display = static_cast<int>(m_display->getCurrentDisplay());
    IDdc* channel = ddc();
    std::list<int> offered;
    if (!ColourModesOpen(channel, display, &offered))
        return false;
    std::map<int, std::wstring> modes;
    m_currentModes.copyTo(modes);
    // Internal names in ascending value order, kept only when the monitor offers the value. Unlike
    // apply, an empty offered list yields nothing.
    for (const auto& [value, name] : modes) {
        if (std::find(offered.begin(), offered.end(), value) != offered.end())
            out.push_back(name);
    }
    return !out.empty();
}

bool AppSyncAction_TAVO::getActions(int display, std::list<std::wstring>& out)
{
    traceInfo(L"[AppSyncAction::getActions] D:%d\n", display);
    getActionValues(display, out);
    for (std::wstring& name : out)
        translate(name);
    // Answers true even when the list is empty.
    return true;
}

wchar_t* AppSyncAction_TAVO::getActionNameAt(unsigned index, wchar_t* buffer, size_t capacity)
{
    if (buffer == nullptr || capacity == 0)
        return buffer;
    std::wstring name = LegacyActionName(index);
    if (name.empty())
        name = LoadResString(kNoChangeStringId, kNoChangeText);
    // Truncates to capacity - 1 and always terminates: "Racing" with capacity 4 gives "Rac".
    const size_t count = std::min(name.size(), capacity - 1);
    std::wmemcpy(buffer, name.data(), count);
    buffer[count] = 0;
    return buffer;
}

bool AppSyncAction_TAVO::restoreAll(int)
{
    std::list<DisplayInfo> displays;
    if (m_display != nullptr)
        m_display->getActiveDisplayInfos(displays);
    const std::wstring restore = getRawRestoreAction(0);
    // Applies the untranslated name to each active display; individual failures do not change the
    // true result.
    for (const DisplayInfo& info : displays)
        apply(static_cast<int>(info.displayId), restore);
    return true;
}

std::wstring AppSyncAction_TAVO::getRestoreAction(int unused)
{
    std::wstring name = getRawRestoreAction(unused);
    translate(name);
    return name;
}

std::wstring AppSyncAction_TAVO::getRawRestoreAction(int)
{
    RestoreLock lock(m_restoreLock);
    return m_restoreAction;
}

bool AppSyncAction_TAVO::setRestoreAction(int, const std::wstring& name)
{
    std::wstring internal = name;
    // Takes display text and returns it to its internal name; text that no translation matches is
    // kept as given.
    untranslate(internal);
    // A choice the settings do not keep stays as it was; their reason is left as the last error.
    if (IStorage* settings = storage();
        settings != nullptr && !settings->setString(IStorage::kUserScope, kRestoreSetting, internal, kRestoreSection))
        return false;
    // Without a settings store, only the in-memory value changes.
    RestoreLock lock(m_restoreLock);
    m_restoreAction = internal;
    return true;
}

void AppSyncAction_TAVO::onVcpChanged(int display, int code, int value)
{
    if (code != kAppModeCode)
        return;
    const std::wstring key = displayKey(display);
    if (key.empty())
        return;
    // A write the monitor refused comes back as a value not known: what the display holds is
    // unknown, so the next apply must write.
    if (value == VcpEventArgs::kUnknown) {
        m_displayActions.erase(key);
        return;
    }
    std::wstring name;
    // A known value is recorded, so a later apply of that name skips the write; a value missing
    // from the table leaves the record as it was.
    if (m_currentModes.get(value, name) && !name.empty())
        m_displayActions.set(key, name);
}

} // namespace VMK
