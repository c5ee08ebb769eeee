#pragma once
// The displays plug-in with its topology, modes, hotkeys and HDR faces, for the "display" view
// model's own rules: two monitors by default (a DELL, current, and a brand monitor), every change
// recorded as text, every answer the test sets.
#include "support/DisplayDefaults.h"
#include "support/PluginStandIn.h"

#include <IDisplaySettings.h>
#include <IDisplayTopology.h>
#include <IHdr.h>

#include <map>
#include <string>
#include <vector>

namespace test {

class FakeDisplayPlugin : public PluginStandIn<VMK::kDisplaysPluginId>,
                          public DisplayDefaults,
                          public VMK::IDisplayTopology,
                          public VMK::IDisplaySettings,
                          public VMK::IHdr {
public:
    // Ids of the two monitors; the first is current.
    static constexpr DWORD kFirst = 0x10001;
    static constexpr DWORD kSecond = 0x20001;

    FakeDisplayPlugin();

    DWORD getCurrentDisplay() override { return current; }
    DWORD setCurrentDisplay(DWORD display) override;
    DWORD getCurrentScreen() override { return current; }
    DWORD setCurrentScreen(DWORD display) override;
    int getScreenIndex(DWORD display) override;
    bool getDisplayInfo(DWORD display, VMK::DisplayInfo& record) override;
    bool getActiveDisplayInfos(std::list<VMK::DisplayInfo>& list) override;
    bool getScreenInfos(std::list<VMK::DisplayInfo>& list) override { return getActiveDisplayInfos(list); }
    bool setNativeResolution(DWORD display) override;
    void identify() override { calls.push_back(L"identify"); }

    LONG setPrimary(DWORD display) override;
    LONG clone() override;
    LONG extend() override;
    LONG setRotation(DWORD display, int rotation) override;
    LONG getRotation(DWORD, int& value) override;
    LONG setPosition(DWORD, LONG, LONG) override { return 1; }
    LONG queryConfig() override { return 1; }
    LONG getPathInfo(DWORD, VMK::DisplayPathInfo&) override { return 1; }
    LONG getPathInfos(std::list<VMK::DisplayPathInfo>&) override { return 1; }
    LONG applyLayout(const std::list<VMK::DisplayPathInfo>&) override { return 1; }

    bool getModes(DWORD display, std::list<VMK::DisplaySetting>& list) override;
    bool getRefreshRates(DWORD, std::list<int>&) override { return false; }
    bool setMode(DWORD, DEVMODEW&) override { return false; }
    bool getMode(DWORD display, DEVMODEW& current) override;
    bool changeMode(DWORD display, int width, int height, int refreshRate) override;
    bool registerHotkey(int id, int modifiers, int virtualKey, const wchar_t* name) override;
    bool getHotkey(int id, VMK::HotkeySetting& hotkey) override;
    void setHotkeysEnabled(bool) override {}

    bool isHdrEnabled(DWORD display) override { return display == 0 && hdr; }

    std::list<VMK::DisplayInfo> records;            // the active monitors, in order
    DWORD current = kFirst;
    std::list<VMK::DisplaySetting> modes;           // the current monitor's modes
    DWORD modeWidth = 0, modeHeight = 0, modeRate = 0; // what getMode answers
    int rotation = 1;
    bool nativeAnswer = true;                       // what setNativeResolution answers
    bool hdr = false;
    std::map<int, VMK::HotkeySetting> hotkeys;
    std::vector<std::wstring> calls;                // every change asked, as text
};

} // namespace test
