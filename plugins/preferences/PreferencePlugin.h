#pragma once
// The preferences plug-in (plug-in id 4): the user's program preferences as decimal texts in the
// user hive, the two that act outside the program (autostart under a Run key and the shortcut
// on the Desktop), and the language of the user interface, whose library it replaces when the
// user's Windows language changes.
#include <ColorUtilityServices.h>
#include <PlugInBase.h>

#include <string>

namespace VMK {

class IStorage;

class PreferencePlugin : public PlugInBase, public IPreference, public IAutostartState {
public:
    // Writes or removes the Run value after the stored "run_at_startup", then stores what
    // Windows will do, and keeps the language the program's start-up loaded.
    explicit PreferencePlugin(IProduct* product);
    ~PreferencePlugin() override;

    // The language code (for example "zh_CN") of the user's, else the system's, Windows
    // language: its own row of the language table, else the first row of its primary language,
    // else "en". Callable before the product exists.
    static std::wstring getUiLanguage();

    bool getName(std::wstring& name) override;
    // The defaults, the shortcut's name, the setting-change subscription; then running.
    void init() override;
    // A setting change with wParam 0 may be a change of the user's language.
    void onSystemEvent(int id, SystemEventArgs* args) override;

    bool setTransparency(int alpha) override;
    int getTransparency() override;
    void setTransparencyRange(int minimum, int maximum) override;
    void getTransparencyRange(int* minimum, int* maximum) override;
    bool setRunAtStartup(bool on) override;
    bool getRunAtStartup() override;
    bool setContextMenu(bool on) override;
    bool getContextMenu() override;
    bool setAlwaysOnTop(bool on) override;
    bool getAlwaysOnTop() override;
    bool setAppSyncMessaging(bool on) override;
    bool getAppSyncMessaging() override;
    bool setAutoPivot(bool on) override;
    bool getAutoPivot() override;
    bool setTaskTrayMenu(bool on) override;
    bool getTaskTrayMenu() override;
    bool setEnableShortcut(bool on) override;
    bool getEnableShortcut() override;
    bool setShortcutName(const std::wstring& name) override;
    bool setShortcutDescription(const std::wstring& text) override;
    bool setEnableAutoUpdate(bool on) override;
    bool getEnableAutoUpdate() override;

    Refusal autostartRefusal() override { return m_autostartRefusal; }

    // The language code whose library the process uses.
    const std::wstring& uiLanguageCode() const noexcept { return m_languageCode; }
    // The Desktop shortcut's file.
    const std::wstring& shortcutPath() const noexcept { return m_shortcutPath; }

private:
    // The on/off preferences in the order of their defaults.
    enum Switch { kRunAtStartup, kContextMenu, kAlwaysOnTop, kAppSyncMessaging, kAutoPivot, kTaskTrayMenu,
                  kEnableShortcut, kEnableAutoUpdate, kSwitchCount };

    IStorage* storage() const;
    // The user's Desktop folder; empty when the system names none.
    std::wstring desktopFolder() const;
    // The stored number; `fallback` for a text that is no number, and written as the value
    // when none is stored.
    int readNumber(const wchar_t* key, int fallback);
    bool readSwitch(Switch which);
    // Stores `value` unless it is stored already, and publishes the key when it changed.
    bool writeNumber(const wchar_t* key, int value);
    bool writeSwitch(Switch which, bool on);
    // The Run values after `on`, and "run_at_startup" after what they now do; false when they
    // do not do as asked (m_autostartRefusal says why).
    bool applyAutostart(bool on);
    // The folder whose program the Run value starts: the product's program folder.
    std::wstring autostartFolder();
    // An alpha outside the range reads as opaque, the range's top.
    int allowedTransparency(int alpha) const;

    int m_transparencyMinimum = 120;         // lowest alpha the dialog may take
    int m_transparencyMaximum = 255;         // opaque
    bool m_defaults[kSwitchCount] = {true, true, false, true, true, true, false, true}; // per Switch
    std::wstring m_programPath;              // the program module's file
    std::wstring m_shortcutPath;             // the Desktop shortcut's file
    std::wstring m_shortcutDescription;      // the shortcut's description, empty until set
    std::wstring m_languageCode;             // the code of the language library in use
    Refusal m_autostartRefusal = Refusal::None; // why the last autostart change did not take effect
};

} // namespace VMK
