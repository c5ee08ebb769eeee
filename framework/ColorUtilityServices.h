#pragma once
// What the application core relies on of the colour and utility plug-ins. Those plug-ins define
// these; the core's builders construct them with the product and the application calls them.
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

// The gamma plug-in as the hidden window uses it (cast from plug-in 14).
class IGdi {
public:
    virtual ~IGdi() = default;
    // Queues the restoring of the display's default gamma on the product's worker and returns
    // at once; the job then publishes "vcp4".
    virtual void resetDefaults(int displayId) = 0;
};

// The system-utilities plug-in (plug-in id 38): created on its first request, it enters state 0
// and stays there.
class SystemUitilitesPlugin;

} // namespace VMK
