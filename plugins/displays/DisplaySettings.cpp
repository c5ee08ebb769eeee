/*
 * Serves display modes for the plug-in. readModes() groups what Windows enumerates by resolution,
 * and refreshModes() stores those lists per display id in a cache guarded by m_modesLock.
 * getModes() and getRefreshRates() answer from that cache, while getMode() and setMode() go to
 * Windows for the display's adapter. Mode changes and hotkeys are passed to the hotkey manager
 * when one is set; changeMode() posts the change as a job through IDisplay instead of running it
 * on the caller's thread.
 */
#include "DisplaySettings.h"

#include <MemberFuncJob_T4.h>

#include <tuple>

namespace VMK {

namespace {

// A zeroed DEVMODEW with dmSize filled in, which EnumDisplaySettingsW and ChangeDisplaySettingsExW
// require before they read or fill the structure.
DEVMODEW emptyDevMode()
{
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    return mode;
}

// Whether applying `mode` would give the source another size than it shows now.
bool changesSize(const std::wstring& adapterName, const DEVMODEW& mode)
{
    constexpr DWORD kSize = DM_PELSWIDTH | DM_PELSHEIGHT;
    // A mode that does not name both width and height cannot change the size.
    if ((mode.dmFields & kSize) != kSize)
        return false;
    DEVMODEW current = emptyDevMode();
    // If the current mode cannot be read, a size change is assumed, so applyMode() keeps its
    // retry.
    if (!EnumDisplaySettingsW(adapterName.c_str(), ENUM_CURRENT_SETTINGS, &current))
        return true;
    return mode.dmPelsWidth != current.dmPelsWidth || mode.dmPelsHeight != current.dmPelsHeight;
}

} // namespace

std::list<DisplaySetting> DisplaySettings::readModes(const std::wstring& adapterName)
{
    // Ordered by (width, height), unsigned.
    std::map<std::pair<DWORD, DWORD>, DisplaySetting> groups;
    DEVMODEW mode = emptyDevMode();
    for (DWORD n = 0; EnumDisplaySettingsW(adapterName.c_str(), n, &mode); ++n) {
        const auto key = std::make_pair(mode.dmPelsWidth, mode.dmPelsHeight);
        // try_emplace builds the entry from (width, height) only the first time a size appears;
        // later modes of that size only add their rate. Example: 1920x1080 at 60 and 144 plus
        // 1280x720 at 60 give 1280x720 {60}, then 1920x1080 {60, 144}.
        auto group = groups.try_emplace(key, mode.dmPelsWidth, mode.dmPelsHeight).first;
        group->second.refreshRates.insert(static_cast<int>(mode.dmDisplayFrequency));
        // Reset before the next call so that no field of the previous mode carries over.
        mode = emptyDevMode();
    }
    std::list<DisplaySetting> modes;
    for (auto& [size, setting] : groups)
        modes.push_back(std::move(setting));
    return modes;
}

bool DisplaySettings::applyMode(const std::wstring& adapterName, DEVMODEW& mode)
{
    // Worked out before the first attempt because the retry overwrites dmFields; a mode that names
    // only width and height has nothing left to drop.
    const bool retryWithSize = (mode.dmFields & ~(DM_PELSWIDTH | DM_PELSHEIGHT)) != 0 && changesSize(adapterName, mode);
    LONG answer = ChangeDisplaySettingsExW(adapterName.c_str(), &mode, nullptr, CDS_UPDATEREGISTRY, nullptr);
    // A mode read back whole also names the display's place, which neighbours moved since may
    // now overlap (a bad parameter): the size alone lets the desktop arrange them again.
    if ((answer == DISP_CHANGE_BADMODE || answer == DISP_CHANGE_BADPARAM) && retryWithSize) {
        // The caller's mode changes too: after a retry it names only the size.
        mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT;
        answer = ChangeDisplaySettingsExW(adapterName.c_str(), &mode, nullptr, CDS_UPDATEREGISTRY, nullptr);
    }
    return answer == DISP_CHANGE_SUCCESSFUL;
}

void DisplaySettings::refreshModes(const DisplayRecordMap& records)
{
    for (const auto& [id, record] : records) {
        // Read outside the lock, so Windows is queried without blocking readers; only the store is
        // guarded.
        std::list<DisplaySetting> modes = readModes(record.adapterName);
        MapLock::Guard guard(m_modesLock);
        m_modes[id] = std::move(modes);
    }
}

bool DisplaySettings::getModes(DWORD display, std::list<DisplaySetting>& modes)
{
    const DWORD id = m_displays.resolveDisplay(display);
    std::list<DisplaySetting> copy;
    {
        MapLock::Guard guard(m_modesLock);
        const auto it = m_modes.find(id);
        // An id with no cached list leaves `modes` as it was and still answers true.
        if (it == m_modes.end())
            return true;
        copy = it->second;
    }
    // The copy is taken under the lock and handed over after it is released, replacing whatever
    // the caller's list held.
    modes.clear();
    modes.splice(modes.end(), copy);
    return true;
}

bool DisplaySettings::getRefreshRates(DWORD display, std::list<int>& rates)
{
    DEVMODEW current = emptyDevMode();
    // False when the display is unknown or its mode cannot be read, and false too when no cached
    // resolution matches the current size.
    if (!getMode(display, current))
        return false;
    std::list<DisplaySetting> modes;
    getModes(display, modes);
    for (const DisplaySetting& setting : modes) {
        if (setting.width == current.dmPelsWidth && setting.height == current.dmPelsHeight) {
            setting.getRefreshRates(rates);
            return true;
        }
    }
    return false;
}

bool DisplaySettings::setMode(DWORD display, DEVMODEW& mode)
{
    DisplayInfo record;
    if (!m_displays.getDisplayInfo(display, record))
        return false;
    return applyMode(record.adapterName, mode);
}

bool DisplaySettings::getMode(DWORD display, DEVMODEW& mode)
{
    DisplayInfo record;
    if (!m_displays.getDisplayInfo(display, record))
        return false;
    // EnumDisplaySettingsW needs dmSize set; the other fields of `mode` are overwritten on
    // success.
    mode.dmSize = sizeof(DEVMODEW);
    return EnumDisplaySettingsW(record.adapterName.c_str(), ENUM_CURRENT_SETTINGS, &mode) != FALSE;
}

bool DisplaySettings::changeMode(DWORD display, int width, int height, int refreshRate)
{
    if (m_hotkeys == nullptr)
        return false;
    // The display is resolved now, on the caller's side, and the job carries that id to the
    // plug-in's thread, where runModeChange() calls the manager. The answer is false whether or
    // not the job was queued.
    std::shared_ptr<IVMKJob> job = std::make_shared<MemberFuncJob_T4<DisplaySettings, DWORD, int, int, int>>(
        0, &DisplaySettings::runModeChange, this, m_displays.resolveDisplay(display), width, height, refreshRate);
    m_displays.post(&job, nullptr);
    return false;
}

void DisplaySettings::runModeChange(DWORD display, int width, int height, int refreshRate)
{
    // Checked again because setHotkeyManager() may have cleared the manager before the job runs.
    if (m_hotkeys != nullptr)
        std::ignore = m_hotkeys->changeMode(display, width, height, refreshRate);
}

bool DisplaySettings::registerHotkey(int id, int modifiers, int virtualKey, const wchar_t* name)
{
    // Without a manager, registration and lookup answer false and setHotkeysEnabled() does
    // nothing.
    return m_hotkeys != nullptr && m_hotkeys->registerHotkey(id, modifiers, virtualKey, name);
}

bool DisplaySettings::getHotkey(int id, HotkeySetting& hotkey)
{
    return m_hotkeys != nullptr && m_hotkeys->getHotkey(id, hotkey);
}

void DisplaySettings::setHotkeysEnabled(bool enabled)
{
    if (m_hotkeys != nullptr)
        m_hotkeys->setEnabled(enabled);
}

} // namespace VMK
