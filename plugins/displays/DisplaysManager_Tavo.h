#pragma once
// The brand's displays plug-in, the one the program builds for id 3: the displays plug-in with
// the brand's choices. Its own monitor is preferred as the current display, every record says
// through which connector the monitor is attached (so built-in panels are known), display
// changes are enumerated at once on the main thread, a rotation reaches the main dialog, and
// it answers four more questions: hotkey texts (IDisplaySettings2) and feature hotkey cycles
// (IDisplaySettings3) through its DisplaySettingManager_Tavo, each display's HDR state (IHdr),
// and a monitor name in place of the EDID's (IDisplayMap).
#include "DXGI_API.h"
#include "DisplaysManager.h"
#include "HdrWatch.h"
#include "IDisplayMap.h"
#include "IDisplaySettings2.h"
#include "IDisplaySettings3.h"
#include "IHdr.h"

namespace VMK {

class DisplaySettingManager_Tavo;

class DisplaysManager_Tavo : public DisplaysManager,
                             public IDisplaySettings2,
                             public IDisplaySettings3,
                             public IHdr,
                             public IDisplayMap {
public:
    // The WM_COMMAND the main dialog receives when a display turned (lParam: the angle).
    static constexpr WPARAM kRotationCommand = 3255;
    // Hotkey messages closer together than this are one press.
    static constexpr DWORD kHotkeySpacingMs = 150;
    // How long a session change settles before the displays are enumerated again.
    static constexpr DWORD kSessionReEnumerationDelayMs = 8000;

    // Loads dxgi.dll for the HDR probe.
    explicit DisplaysManager_Tavo(IProduct* product);
    ~DisplaysManager_Tavo() override;

    // As the base, with the preferred display made current (nothing stored), then rotations
    // followed and the HDR watch started.
    void init() override;
    // The brand's preferred display (see preferredBrandDisplay).
    DWORD defaultDisplay() override;
    // Session changes settle for 8 s.
    void reEnumerateDelayed(const DisplayRecordMap& before) override;
    // Display changes at once, hotkeys at most one per 150 ms, rotations to the main dialog;
    // session changes as the base.
    void onSystemEvent(int id, SystemEventArgs* args) override;
    // Enumerates and publishes as the base. The user's current display stays current while it
    // is active; otherwise the preferred display takes its place, and is stored.
    bool reEnumerate() override;
    // The base list, kept to the brand's resolutions for the display's native size.
    bool getModes(DWORD display, std::list<DisplaySetting>& modes) override;

    void getHotkeyText(std::wstring& text, int modifiers, int virtualKey) override;

    bool changeModeAsync(DWORD display, int width, int height, int refreshRate, int scaling) override;
    SaveAnswer addCycleValue(int feature, int value) override;
    SaveAnswer removeCycleValue(int feature, int value) override;
    SaveAnswer setHotkeyEnabled(int feature, bool enabled) override;
    bool isHotkeyEnabled(int feature, bool* enabled) override;
    bool getCycleList(int feature, std::wstring& list) override;

    bool isHdrEnabled(DWORD display) override;

    void setMonitorName(DWORD displayId, const std::wstring& name) override;

protected:
    std::unique_ptr<DisplaySettingManager> makeHotkeyManager() override;
    // Each record's output technology (Windows 7 and later).
    void completeSnapshot(DisplaySnapshot& snapshot) override;

private:
    // The brand hotkey manager; null before init().
    DisplaySettingManager_Tavo* brandHotkeys() const;
    // The display to keep current after an enumeration: the one that was current, found again
    // by its identity among the active displays, else the preferred display.
    DWORD displayToKeep(DWORD before, const DisplayRecordMap& beforeRecords);
    void onHotkey(LPARAM keys);
    void onRotation(LPARAM angle);

    DXGI_API m_dxgi;
    HdrWatch m_hdr{product(), *this, m_dxgi};
};

} // namespace VMK
