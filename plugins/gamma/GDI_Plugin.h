#pragma once
// The gamma plug-in (id 14): brightness, contrast, colour presets, gains and display modes of
// monitors without DDC/CI, emulated with each adapter output's gamma ramp. It keeps a setting,
// the user gains and a ramp per output, loads them from the per-display files once the displays
// plug-in (3) runs, applies every change on the product's worker, saves what the screen shows
// and publishes each change as a "vcp<code>" event like the DDC/CI plug-in.
//
// Displays are keyed by their adapter output: 0x10000 plus the low 16 bits of the display id,
// the id of the output's first monitor.
#include "GammaRamp.h"
#include "GammaSettingsFile.h"
#include "GdiSetting.h"

#include <ColorUtilityServices.h>
#include <LockedMap.h>
#include <MapLock.h>
#include <PlugInBase.h>

#include <string>

namespace VMK {

class IDisplay;
class IStorage;

class GDI_Plugin : public PlugInBase, public IGdi {
public:
    // The emulated VCP codes.
    static constexpr int kBrightness = 0x10;
    static constexpr int kContrast = 0x12;
    static constexpr int kColorPreset = 0x14;
    static constexpr int kRedGain = 0x16;
    static constexpr int kGreenGain = 0x18;
    static constexpr int kBlueGain = 0x1A;
    static constexpr int kDisplayMode = 0xDC;
    // The code "vcp4" announces: the display's defaults were restored.
    static constexpr int kRestoreDefaults = 0x04;

    explicit GDI_Plugin(IProduct* product);
    // Drops its subscriptions; state 3 with its event when the product did not stop it.
    ~GDI_Plugin() override;
    GDI_Plugin(const GDI_Plugin&) = delete;
    GDI_Plugin& operator=(const GDI_Plugin&) = delete;

    // The displays plug-in reaching state 1 for the first time posts the start job.
    void onPluginEvent(int pluginId, int state) override;
    // On the product's worker: loads the setting into a copy of the output's ramp and shows it;
    // with `save`, then writes the display's files. False when the displays plug-in does not
    // know the display, it has no ramp, or the device did not take the ramp: nothing is saved
    // then, so the files keep the last setting the screen showed. A refused setting that is
    // still the newest is taken back: the plug-in publishes the setting the screen shows, with a
    // "ramp_refused" (GammaRampRefusedEventArgs) for each code that did not change. One that a
    // newer change overtook is not told on its own: the newest change decides, and its apply
    // tells every value it cannot show, those it carried over from the refused one included. So
    // the page ends at what the screen shows however quick the worker is.
    virtual bool apply(unsigned long displayKey, _GDI_Setting setting, bool save);

    void init() override;
    void shutdown() override;
    // Publisher 3: the shell menu is rebuilt; "ConfigChanged" reruns the start job,
    // "SettingChanged" applies every screen's setting again. Publisher 2: a display that speaks
    // DDC/CI again gets the neutral setting, so that no ramp stays on top of what the monitor
    // itself shows now.
    void onDataEvent(int id, DataEventArgs* args) override;

    // IGdi
    void resetDefaults(int display) override;
    bool getVcp(int display, int code, int& type, int& maximum, int& current) override;
    bool setVcp(int display, int code, int value) override;
    bool getVcpValues(int display, int code, std::list<int>* values) override;
    bool setCustomRamp(int display, const std::uint16_t* ramp, int bytes) override;
    bool reapply(int display) override;

protected:
    // On the product's worker: every screen's setting, user gains and ramp from its files (or
    // the defaults), shown without saving; then state 1.
    void start();
    // Writes the display's settings file, and its ramp file while it uses a custom ramp; false
    // when a write failed, and then `failedPath` names the file (nothing to write is no failure).
    bool saveSettings(unsigned long displayKey, std::wstring* failedPath = nullptr);
    // The settings file of the display named `uid` (the defaults when it cannot be read).
    GammaSettingsFile::Content loadSettings(const std::wstring& uid);

private:
    // The output key of a display argument (0: the current display).
    unsigned long displayKey(int display);
    // The file of the display named `uid` with that suffix; empty when there is no folder.
    std::wstring filePath(const std::wstring& uid, const wchar_t* suffix);
    bool postStart();
    bool postApply(unsigned long displayKey, const _GDI_Setting& setting, bool save);
    void fireVcp(unsigned long displayKey, int code);
    // Logs that the file could not be written and tells the listeners.
    void reportSaveFailure(unsigned long displayKey, const std::wstring& path);
    // With m_changeLock held: the display's setting changed by one code, stored with the user
    // gains; false, and nothing stored, when it has no setting or the value changes nothing.
    bool storeChange(unsigned long key, int code, int value, _GDI_Setting& setting);
    // The display did not take the ramp of `refused`: the setting it shows comes back, unless a
    // newer one is held, and the listeners hear of each code that did not change.
    void takeBackRefused(unsigned long displayKey, const _GDI_Setting& refused);

    // What an output's screen shows: the setting of its last ramp taken, or of its files.
    struct Shown {
        _GDI_Setting setting;
        UserRgb userRgb;
    };

    IDisplay* m_displays = nullptr;             // the displays plug-in; not owned
    IStorage* m_storage = nullptr;              // the product's settings; not owned
    LockedMap<unsigned long, _GDI_Setting> m_settings; // by output key
    LockedMap<unsigned long, UserRgb> m_userGains;     // by output key
    LockedMap<unsigned long, GammaRamp> m_ramps;       // by output key: device name and base ramp
    LockedMap<unsigned long, Shown> m_shown;           // by output key
    // Makes each read-change-store of a display's setting and user gains one step: the callers'
    // changes and the worker's take-back of a refused ramp. Taken before a map's own lock.
    MapLock m_changeLock;
};

} // namespace VMK
