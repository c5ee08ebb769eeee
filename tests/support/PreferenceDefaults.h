#pragma once
// Every preference answering as a user who never changed one (the stored defaults), and every
// change refused, for stand-ins of the preferences plug-in that override only what their tests set.
#include <ColorUtilityServices.h>

namespace test {

class PreferenceDefaults : public VMK::IPreference {
public:
    bool setTransparency(int) override { return false; }
    int getTransparency() override { return 255; }
    void setTransparencyRange(int, int) override {}
    void getTransparencyRange(int* minimum, int* maximum) override
    {
        *minimum = 120;
        *maximum = 255;
    }
    bool setRunAtStartup(bool) override { return false; }
    bool getRunAtStartup() override { return true; }
    bool setContextMenu(bool) override { return false; }
    bool getContextMenu() override { return true; }
    bool setAlwaysOnTop(bool) override { return false; }
    bool getAlwaysOnTop() override { return false; }
    bool setAppSyncMessaging(bool) override { return false; }
    bool getAppSyncMessaging() override { return true; }
    bool setAutoPivot(bool) override { return false; }
    bool getAutoPivot() override { return true; }
    bool setTaskTrayMenu(bool) override { return false; }
    bool getTaskTrayMenu() override { return true; }
    bool setEnableShortcut(bool) override { return false; }
    bool getEnableShortcut() override { return false; }
    bool setShortcutName(const std::wstring&) override { return false; }
    bool setShortcutDescription(const std::wstring&) override { return false; }
    bool setEnableAutoUpdate(bool) override { return false; }
    bool getEnableAutoUpdate() override { return true; }
};

} // namespace test
