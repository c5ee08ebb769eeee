#pragma once
// Stand-ins for the plug-ins behind the settings pages (preferences, system utilities, pivot,
// colour-mode settings): each records what the view model asks and answers what the test sets.
#include "FakeDdcPlugins.h"

#include "support/PluginStandIn.h"
#include "support/PreferenceDefaults.h"

#include <IPivot.h>
#include <IPivot2.h>
#include <ISystemUtilities.h>
#include <Playtone.h>

#include <optional>
#include <string>
#include <vector>

namespace test {

// Preferences kept in memory; every set is recorded as "name value".
class RecordingPreferences : public PluginStandIn<VMK::kPreferencePluginId>, public PreferenceDefaults {
public:

    bool setTransparency(int alpha) override;
    int getTransparency() override { return transparency; }
    void setTransparencyRange(int minimum, int maximum) override;
    bool setAlwaysOnTop(bool on) override { return record(L"always_on_top", on, alwaysOnTop); }
    bool getAlwaysOnTop() override { return alwaysOnTop; }
    bool setContextMenu(bool on) override { return record(L"context_menu", on, contextMenu); }
    bool getContextMenu() override { return contextMenu; }
    bool setAutoPivot(bool on) override { return record(L"auto_pivot", on, autoPivot); }
    bool getAutoPivot() override { return autoPivot; }
    bool setEnableShortcut(bool on) override { return record(L"enable_shortcut", on, shortcut); }
    bool getEnableShortcut() override { return shortcut; }
    bool setShortcutName(const std::wstring& name) override;
    bool setEnableAutoUpdate(bool on) override { return record(L"enable_auto_update", on, autoUpdate); }

    int transparency = 255;
    int least = 0;
    int most = 0;
    bool alwaysOnTop = false;
    bool contextMenu = true;
    bool autoPivot = false;
    bool shortcut = true;
    bool autoUpdate = true;
    bool answer = true;               // what every set answers
    std::vector<std::wstring> sets;   // "name value" of every set, in order

private:
    bool record(const wchar_t* name, bool on, bool& stored);
};

// System utilities on the pages' scale: a value set is read back as the test says.
class RecordingUtilities : public PluginStandIn<VMK::kSystemUtilitiesPluginId>, public VMK::ISystemUtilities {
public:

    bool setMagnifier(bool on) override { return record(L"magnifier", on); }
    bool setOnScreenKeyboard(bool on) override { return record(L"oskeyboard", on); }
    bool setMouseSpeed(int value) override { return record(L"pointer", value); }
    bool setDoubleClickSpeed(int value) override { return record(L"double", value); }
    bool setWheelLines(int value) override { return record(L"vertical", value); }
    bool getMouseSpeed(int* value) override { return read(pointer, value); }
    bool getDoubleClickSpeed(int* value) override { return read(doubleClick, value); }
    bool getWheelLines(int* value) override { return read(wheel, value); }
    bool isOnScreenKeyboardRunning(bool* running) override { return read(keyboard, running); }
    bool isMagnifierRunning(bool* running) override { return read(magnifier, running); }

    int pointer = 45;
    int doubleClick = 50;
    int wheel = 3;
    bool keyboard = false;
    bool magnifier = true;
    std::vector<std::wstring> sets; // "member value" of every set, in order

private:
    bool record(const wchar_t* name, int value);
    template <class T>
    static bool read(T stored, T* value)
    {
        *value = stored;
        return false; // the view model reads the value whatever the plug-in answers
    }
};

// The pivot plug-in with its brand face: the capabilities, cache and angles the test sets;
// every rotation and switch recorded.
class RecordingPivot : public PluginStandIn<VMK::kPivotPluginId>, public VMK::IPivot, public VMK::IPivot2 {
public:

    bool getOrientationValues(int, std::list<int>& values) override;
    bool isOrientationAvailable(int) override { return orientationAvailable; }
    bool isPivotEnabled(int) override { return pivotEnabled; }
    bool hasPivotSetting(int) override { return true; }
    VMK::SaveAnswer setPivotEnabled(int display, bool enabled) override;
    int getOrientationAngle(int) override { return windowsAngle; }
    bool rotate(int display, int angle) override;
    bool post(std::shared_ptr<VMK::IVMKJob>, std::shared_ptr<VMK::WorkOperation>*) override { return false; }
    void poll() override {}
    VMK::SaveAnswer setLockEnabled(int, bool) override { return VMK::SaveAnswer::written(); }
    bool isLockEnabled(int) override { return false; }
    bool isAutoPivotSupported(int) override { return autoPivotSupported; }
    int getAutoPivotAngle(int) override { return monitorAngle; }

    bool listed = true;
    bool orientationAvailable = false;
    bool pivotEnabled = true;
    bool autoPivotSupported = false;
    int windowsAngle = 0;
    int monitorAngle = 90;
    std::vector<std::wstring> calls; // "rotate display angle", "enable display 0/1", in order
};

// Plug-in 5 with the brand's colour-mode face; records the calls and answers as the test sets.
class RecordingPlaytone : public PluginStandIn<VMK::kPresetPluginId>, public VMK::Playtone {
public:
    RecordingPlaytone() : Playtone(nullptr) {}

    std::wstring refusal() override { return refused; }
    bool update() override;
    bool reset(int mode) override;
    bool exportTo(const std::wstring& path) override;
    VMK::PlaytoneImport readImport(const std::wstring& path) override;
    bool writeImport(const VMK::PlaytoneImport& import) override;

    std::wstring refused;              // why the current display's settings are not offered; empty: they are
    bool answer = true;
    std::vector<std::wstring> skipped; // what a readable import says it left out
    std::vector<std::wstring> calls;   // "reset -1", "update", "export <path>", "import <path>", "write"
};

// A product whose bus is real and whose plug-ins 2, 3, 4, 5, 8 and 38 are the stand-ins; each
// can be taken away.
class SettingsProduct : public FakeDdcProduct {
public:
    VMK::IPlugin* getPlugin(int id) override;

    RecordingPreferences preferences;
    RecordingUtilities utilities;
    RecordingPivot pivot;
    RecordingPlaytone playtone;
    std::vector<int> missing; // ids getPlugin answers null for
};

} // namespace test
