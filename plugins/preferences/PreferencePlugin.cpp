#include "PreferencePlugin.h"

#include "AutostartValue.h"
#include "DecimalPreference.h"
#include "DesktopShortcut.h"

#include <DataEventArgs.h>
#include <DebugPrint.h>
#include <IProduct.h>
#include <IStorage.h>
#include <KnownFolders.h>
#include <LanguageCodes.h>
#include <LanguageLibrary.h>
#include <SettingsStorage.h>
#include <SystemEventId.h>
#include <WmNotificationArgs.h>

#include <shlobj.h>

#include <string>

namespace VMK {
namespace {

// By PreferencePlugin's Switch order.
constexpr const wchar_t* kSwitchKeys[] = {L"run_at_startup", L"context_menu",   L"always_on_top",
                                          L"app_sync_messaging", L"auto_pivot", L"task_tray_menu",
                                          L"enable_shortcut", L"enable_auto_update"};
constexpr const wchar_t* kTransparencyKey = L"transparency";
constexpr const wchar_t* kLanguageChangedKey = L"pref.language_changed";
constexpr const wchar_t* kProductName = L"TAVO Monovue";

} // namespace

PreferencePlugin::PreferencePlugin(IProduct* product) : PlugInBase(product, kPreferencePluginId)
{
    m_programPath = programFile();
    m_shortcutPath = desktopFolder() + L"\\_undefined_shortcut.lnk";
    applyAutostart(readSwitch(kRunAtStartup));
    // The code whose library the program's start-up loaded, the user's override included.
    m_languageCode = GetUiLanguageCode();
}

PreferencePlugin::~PreferencePlugin()
{
    dropSubscriptions();
}

std::wstring PreferencePlugin::getUiLanguage()
{
    return uiLanguageCodeFor(userOrSystemLanguage());
}

bool PreferencePlugin::getName(std::wstring& name)
{
    name = L"PreferencePlugin";
    return true;
}

void PreferencePlugin::init()
{
    setTransparencyRange(120, 255);
    setShortcutName(std::wstring(kProductName) + L".lnk");
    listener().subscribe(product(), kSettingChanged, static_cast<ISystemEvent*>(this));
    enterState(kPluginRunning);
}

void PreferencePlugin::onSystemEvent(int id, SystemEventArgs* args)
{
    const auto* message = dynamic_cast<WmNotificationArgs*>(args);
    if (id != kSettingChanged || message == nullptr || message->wParam != 0)
        return;
    // The user's override decides as at start-up, so a new Windows language never undoes it.
    const std::wstring code = GetUiLanguageCode();
    if (code == m_languageCode)
        return;
    m_languageCode = code;
    LoadLanguageLibrary(code);
    if (product() != nullptr) {
        DataEventArgs changed(kLanguageChangedKey);
        product()->fireDataEvent(kPreferencePluginId, &changed);
    }
}

IStorage* PreferencePlugin::storage() const
{
    return dynamic_cast<IStorage*>(product());
}

std::wstring PreferencePlugin::desktopFolder() const
{
    // The shell's own folder: the product's folders of other kinds lie below its own name.
    return specialFolder(CSIDL_DESKTOPDIRECTORY);
}

int PreferencePlugin::readNumber(const wchar_t* key, int fallback)
{
    IStorage* settings = storage();
    std::wstring text;
    if (!settings->getString(IStorage::kUserScope, key, text) || text.empty()) {
        if (!settings->setString(IStorage::kUserScope, key, std::to_wstring(fallback)))
            DebugPrint(L"[PreferencePlugin] the default of \"%s\" was not stored\n", key);
        return fallback;
    }
    return decimalPreference(text).value_or(fallback);
}

bool PreferencePlugin::readSwitch(Switch which)
{
    if (storage() == nullptr)
        return m_defaults[which];
    return readNumber(kSwitchKeys[which], m_defaults[which] ? 1 : 0) != 0;
}

bool PreferencePlugin::writeNumber(const wchar_t* key, int value)
{
    IStorage* settings = storage();
    if (settings == nullptr)
        return false;
    std::wstring text;
    if (settings->getString(IStorage::kUserScope, key, text) && decimalPreference(text) == value)
        return true;
    if (!settings->setString(IStorage::kUserScope, key, std::to_wstring(value))) {
        DebugPrint(L"[PreferencePlugin] \"%s\" was not stored\n", key);
        return false;
    }
    DataEventArgs changed(key);
    product()->fireDataEvent(kPreferencePluginId, &changed);
    return true;
}

bool PreferencePlugin::writeSwitch(Switch which, bool on)
{
    return writeNumber(kSwitchKeys[which], on ? 1 : 0);
}

std::wstring PreferencePlugin::autostartFolder()
{
    std::wstring folder;
    if (IStorage* settings = storage())
        settings->getFolder(IStorage::kProgramFolder, folder);
    else
        folder = programFolder();
    return folder;
}

bool PreferencePlugin::applyAutostart(bool on)
{
    const std::wstring folder = autostartFolder();
    m_autostartRefusal = on ? AutostartValue::turnOn(folder) : AutostartValue::turnOff(folder);
    // The stored preference follows what Windows will do, so that a start through a Run value
    // that stays is not ended by a stored "0", and the switch shows what is.
    const bool starts = AutostartValue::startsWithWindows(folder);
    if (storage() != nullptr)
        writeSwitch(kRunAtStartup, starts);
    return starts == on;
}

int PreferencePlugin::allowedTransparency(int alpha) const
{
    return alpha < m_transparencyMinimum || alpha > m_transparencyMaximum ? m_transparencyMaximum : alpha;
}

bool PreferencePlugin::setTransparency(int alpha)
{
    writeNumber(kTransparencyKey, allowedTransparency(alpha));
    return true;
}

int PreferencePlugin::getTransparency()
{
    if (storage() == nullptr)
        return 0;
    return allowedTransparency(readNumber(kTransparencyKey, m_transparencyMaximum));
}

void PreferencePlugin::setTransparencyRange(int minimum, int maximum)
{
    m_transparencyMinimum = minimum;
    m_transparencyMaximum = maximum;
}

void PreferencePlugin::getTransparencyRange(int* minimum, int* maximum)
{
    if (minimum != nullptr)
        *minimum = m_transparencyMinimum;
    if (maximum != nullptr)
        *maximum = m_transparencyMaximum;
}

bool PreferencePlugin::setRunAtStartup(bool on)
{
    return applyAutostart(on);
}

bool PreferencePlugin::getRunAtStartup()
{
    // What Windows does, not what was asked: the machine's value may be an installer's or an
    // administrator's, beyond this user's reach, and a value may name where the program was.
    return AutostartValue::startsWithWindows(autostartFolder());
}

bool PreferencePlugin::setContextMenu(bool on)
{
    return writeSwitch(kContextMenu, on);
}

bool PreferencePlugin::getContextMenu()
{
    return readSwitch(kContextMenu);
}

bool PreferencePlugin::setAlwaysOnTop(bool on)
{
    return writeSwitch(kAlwaysOnTop, on);
}

bool PreferencePlugin::getAlwaysOnTop()
{
    return readSwitch(kAlwaysOnTop);
}

bool PreferencePlugin::setAppSyncMessaging(bool on)
{
    return writeSwitch(kAppSyncMessaging, on);
}

bool PreferencePlugin::getAppSyncMessaging()
{
    return readSwitch(kAppSyncMessaging);
}

bool PreferencePlugin::setAutoPivot(bool on)
{
    return writeSwitch(kAutoPivot, on);
}

bool PreferencePlugin::getAutoPivot()
{
    return readSwitch(kAutoPivot);
}

bool PreferencePlugin::setTaskTrayMenu(bool on)
{
    return writeSwitch(kTaskTrayMenu, on);
}

bool PreferencePlugin::getTaskTrayMenu()
{
    return readSwitch(kTaskTrayMenu);
}

bool PreferencePlugin::setEnableShortcut(bool on)
{
    if (on == getEnableShortcut())
        return writeSwitch(kEnableShortcut, on);
    if (on) {
        // A file of the person's own in the shortcut's place is kept aside until the settings
        // record the switch.
        const std::wstring kept = m_shortcutPath + L".previous";
        const bool hadFile = CopyFileW(m_shortcutPath.c_str(), kept.c_str(), FALSE) != FALSE;
        if (!DesktopShortcut::save(m_shortcutPath, m_programPath, m_shortcutDescription)) {
            if (hadFile)
                DeleteFileW(kept.c_str());
            return false; // the preference stays off: there is no shortcut
        }
        if (writeSwitch(kEnableShortcut, true)) {
            if (hadFile)
                DeleteFileW(kept.c_str());
            return true;
        }
        // The switch reads off, as the settings keep it: so does the Desktop.
        const DWORD refusal = GetLastError();
        const bool restored = hadFile
                                  ? MoveFileExW(kept.c_str(), m_shortcutPath.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE
                                  : DeleteFileW(m_shortcutPath.c_str()) != FALSE;
        if (!restored)
            DebugPrint(L"[PreferencePlugin] the Desktop was not put back as the settings keep the switch: %lu\n",
                       GetLastError());
        SetLastError(refusal);
        return false;
    }
    // Stored first: a switch the settings refuse still reads on, and its shortcut stays.
    if (!writeSwitch(kEnableShortcut, false))
        return false;
    if (!DeleteFileW(m_shortcutPath.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
        DebugPrint(L"[PreferencePlugin] the shortcut was not deleted: %lu\n", GetLastError());
    return true;
}

bool PreferencePlugin::getEnableShortcut()
{
    return readSwitch(kEnableShortcut);
}

bool PreferencePlugin::setShortcutName(const std::wstring& name)
{
    // The page hands this text over: only a file of the Desktop folder may be named.
    if (!DesktopShortcut::isPlainLinkName(name))
        return false;
    m_programPath = programFile();
    const std::wstring desktop = desktopFolder();
    if (!desktop.empty())
        m_shortcutPath = desktop + L"\\" + name;
    return true;
}

bool PreferencePlugin::setShortcutDescription(const std::wstring& text)
{
    m_shortcutDescription = text;
    return true;
}

bool PreferencePlugin::setEnableAutoUpdate(bool on)
{
    return writeSwitch(kEnableAutoUpdate, on);
}

bool PreferencePlugin::getEnableAutoUpdate()
{
    return readSwitch(kEnableAutoUpdate);
}

} // namespace VMK
