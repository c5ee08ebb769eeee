#pragma once
// What the application core relies on of the colour and utility plug-ins. Those plug-ins define
// these; the core's builders construct them with the product and the application calls them.
#include <cstdint>
#include <list>
#include <string>

namespace VMK {

// The preferences plug-in (plug-in id 4): tracks nothing and runs at once. Its data events
// (id 4) name the preference that changed, or "pref.language_changed".
class PreferencePlugin;

// The user's program preferences (cast from plug-in 4), each stored as decimal text in the
// user hive's product key. A read of a preference never stored writes its default; a set that
// changes the stored value publishes the preference's key as a data event of publisher 4.
// Any thread.
class IPreference {
public:
    // "transparency": the main dialog's alpha; a value outside the range stores the maximum.
    virtual bool setTransparency(int alpha) = 0;
    // 255 (the maximum) when never set; 0 without settings storage.
    virtual int getTransparency() = 0;
    virtual void setTransparencyRange(int minimum, int maximum) = 0;
    virtual void getTransparencyRange(int* minimum, int* maximum) = 0;
    // "run_at_startup" (default on): the "TAVO Monovue" value of the machine's Run key, or the
    // user's where the machine refuses it. On exactly while either value exists; false when a
    // change did not take effect (IAutostartState says why).
    virtual bool setRunAtStartup(bool on) = 0;
    virtual bool getRunAtStartup() = 0;
    // "context_menu" (default on): the shell context menu.
    virtual bool setContextMenu(bool on) = 0;
    virtual bool getContextMenu() = 0;
    // "always_on_top" (default off): the main dialog on the topmost band.
    virtual bool setAlwaysOnTop(bool on) = 0;
    virtual bool getAlwaysOnTop() = 0;
    // "app_sync_messaging" (default on): tray balloons of application sync and hotkey texts.
    virtual bool setAppSyncMessaging(bool on) = 0;
    virtual bool getAppSyncMessaging() = 0;
    // "auto_pivot" (default on): automatic rotation.
    virtual bool setAutoPivot(bool on) = 0;
    virtual bool getAutoPivot() = 0;
    // "task_tray_menu" (default on): the tray menu.
    virtual bool setTaskTrayMenu(bool on) = 0;
    virtual bool getTaskTrayMenu() = 0;
    // "enable_shortcut" (default off), with the shortcut file on the user's Desktop.
    virtual bool setEnableShortcut(bool on) = 0;
    virtual bool getEnableShortcut() = 0;
    // The Desktop shortcut's file name and description, used at its next creation.
    virtual bool setShortcutName(const std::wstring& name) = 0;
    virtual bool setShortcutDescription(const std::wstring& text) = 0;
    // "enable_auto_update" (default on).
    virtual bool setEnableAutoUpdate(bool on) = 0;
    virtual bool getEnableAutoUpdate() = 0;

protected:
    // Never deleted through this interface: the product owns the plug-in.
    ~IPreference() = default;
};

// Why "Start with Windows" is not as the user last asked it; the preferences plug-in offers it
// beside IPreference.
class IAutostartState {
public:
    enum class Refusal {
        None,              // the last change took effect
        MachineValueStays, // asked off: the machine's Run value stays, which only an administrator may remove
        KeysRefused,       // neither Run key took the change
    };
    virtual Refusal autostartRefusal() = 0;

protected:
    ~IAutostartState() = default;
};

// The presets plug-in (plug-in id 5): depends on 3 and 2, runs once its start job on its own
// thread has run.
class PresetPluginTavo;

// The companion-service client (plug-in id 13): tracks nothing and runs at once; it takes its
// service and pipe names from the product (getServiceName 0, 1 and 2).
class ServicePlugin;

// The gamma plug-in (plug-in id 14): depends on 3; runs once its start job on the product's
// worker has run. Its data events (id 14) carry "vcp%d" keys.
class GDI_Plugin;

// The gamma plug-in's emulated VCP controls of displays without DDC/CI (cast from plug-in 14):
// brightness 0x10, contrast 0x12, colour preset 0x14, red, green and blue gain 0x16, 0x18,
// 0x1A and display mode 0xDC. A display argument 0 is the current display; every monitor of
// one adapter output shares the output's setting. Changes are applied on the product's worker;
// the events (publisher 14) fire on the caller's thread. One thread at a time may change a
// display's setting.
class IGdi {
public:
    virtual ~IGdi() = default;
    // The neutral setting for the display (created when it had none), applied and saved on the
    // worker; "vcp4" (code 0x04, current 1, maximum 1) fires at once.
    virtual void resetDefaults(int display) = 0;
    // The emulated value of one code (type 0, maximum 100, 11 for 0x14, 16 for 0xDC); false for
    // another code or a display without a setting.
    virtual bool getVcp(int display, int code, int& type, int& maximum, int& current) = 0;
    // Changes one control and fires "vcp<code>" with its new value (for a user colour preset
    // also "vcp22", "vcp24", "vcp26"); false, nothing fired, when the value was already set, for
    // another code or a display without a setting.
    virtual bool setVcp(int display, int code, int value) = 0;
    // The colour presets for 0x14 (1 to 10); true without a list for the other codes emulated.
    virtual bool getVcpValues(int display, int code, std::list<int>* values) = 0;
    // Replaces the display's base ramp with 1536 bytes (red, green, blue tables of 256 entries);
    // it shows from the next apply.
    virtual bool setCustomRamp(int display, const std::uint16_t* ramp, int bytes) = 0;
    // Applies the stored setting again, without saving it.
    virtual bool reapply(int display) = 0;
};

// The system-utilities plug-in (plug-in id 38): created on its first request, it enters state 0
// and stays there.
class SystemUitilitesPlugin;

} // namespace VMK
