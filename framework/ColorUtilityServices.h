#pragma once
// What the application core relies on of the colour and utility plug-ins. Those plug-ins define
// these; the core's builders construct them with the product and the application calls them.
#include <cstdint>
#include <list>
#include <string>

namespace VMK {

// The preferences plug-in (plug-in id 4): tracks nothing and runs at once. Its data events
// (id 4) name the preference that changed, or "pref.language_changed".
class PreferencePlugin {
public:
    // The user interface's language code (for example "zh_CN"), chosen by the user's, then the
    // system's, then the primary language; callable before the product exists.
    static std::wstring getUiLanguage();
};

// The preferences as the core and the user interface read them (cast from plug-in 4).
class IPreference {
public:
    virtual ~IPreference() = default;
    // "context_menu"; true when it was never set.
    virtual bool getContextMenu() = 0;
    // "app_sync_messaging"; true when it was never set.
    virtual bool getAppSyncMessaging() = 0;
    // "transparency": the main dialog's alpha, 120 to 255; 255 when it was never set.
    virtual int getTransparency() = 0;
    // "always_on_top": whether the main dialog stays on the topmost band; false when never set.
    virtual bool getAlwaysOnTop() = 0;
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
