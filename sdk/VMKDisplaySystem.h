#pragma once
// The process's display system. The drivers register their displays in the map of the one
// named by g_displaySystem; the enumeration fills the driver names. It takes no lock of its
// own: its client serialises every call.
#include "DisplayKey.h"
#include "IVMKDisplaySystem.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CDriver;

class CVMKDisplaySystem : public VMKSDK::IVMKDisplaySystem {
public:
    using DisplayMap = std::map<DisplayKey, std::shared_ptr<VMKSDK::IDisplay>>;

    CVMKDisplaySystem();
    ~CVMKDisplaySystem() override;

    int Initialize(const char* applicationName) override;
    void Release() override;
    bool GetDriverNames(std::vector<std::string>& names) override;
    bool GetDriverNameArray(char (*names)[200], int& count) override;
    int GetDriverInfo(sDriverInfo* info) override;
    VMKSDK::IDisplay* GetNextDisplay() override;
    VMKSDK::IDisplay* GetPreviousDisplay() override;
    VMKSDK::IDisplay* GetFirstDisplay() override;
    VMKSDK::IDisplay* GetLastDisplay() override;
    VMKSDK::IDisplay* GetCurrentDisplay() override;
    int GetDisplayCount(int& count) override;
    int SelectDisplay(VMKSDK::IDisplay* display) override;
    VMKSDK::IDisplay* FindDisplay(unsigned port, int driverType) override;
    int RemoveDisplaysOfType(int driverType) override;

    // The driver for a name (DriverFactory.h); it becomes the current driver.
    CDriver* CreateDriver(const std::string& name);
    // Chooses a driver per adapter of the desktop by its vendor words and lets each enumerate
    // its monitors, falling back to the other vendors' drivers and then the generic driver.
    // DDC mode 1 asks for the drivers without DDC/CI, 2 for those with DDC/CI only. True when
    // displays were found.
    bool EnumerateDisplays(int ddcMode);
    // For a client that addresses only some of the monitors: the generic driver's displays then
    // ask their monitor whether it speaks DDC/CI when they are first addressed, so that the
    // enumeration asks none of the others. By default the enumeration asks every monitor.
    void DetectDdcOnFirstRequest(bool onFirstRequest) noexcept { m_ddcOnFirstRequest = onFirstRequest; }
    // As EnumerateDisplays; `intelChoice` 1 takes the older Intel interface first.
    bool EnumerateDisplaysEx(int ddcMode, int intelChoice);
    // The primary adapter's vendor drivers only, without the generic driver.
    bool EnumeratePrimaryDisplays(int ddcMode);

    // For the drivers: adds a display unless its key is taken (the map keeps the first).
    void InsertDisplay(DisplayKey key, std::shared_ptr<VMKSDK::IDisplay> display);
    // For the drivers: the number of displays of every family.
    int DisplayCount() const noexcept { return static_cast<int>(m_displays.size()); }

    // For the enumeration: starts over with an empty map and no driver names.
    void ClearDisplaysAndNames();
    // For the enumeration: a driver that produced displays.
    void AddDriverName(const std::string& name);
    // For the enumeration: the driver it last tried, whose description GetDriverInfo gives.
    void SetCurrentDriver(const std::string& name, CDriver* driver);

private:
    enum class Attempt { Found, Skipped, LoadFailed, FoundNothing };
    // Empties the map, the driver names and the display cache.
    void prepareEnumeration();
    // Tries the driver `base` plus the mode's suffix; `full` receives that name.
    Attempt tryDriver(const std::string& base, int ddcMode, class CEnumeration& enumeration, std::string& full,
                      bool ignoreLoad = false);
    bool walkAdapters(int ddcMode, int intelChoice, bool extended);

    // Removing or clearing puts the cursor at the end position.
    DisplayMap m_displays;
    DisplayMap::iterator m_cursor;
    std::vector<std::string> m_driverNames;
    std::string m_currentDriverName;
    CDriver* m_currentDriver = nullptr;
    bool m_ddcOnFirstRequest = false;
};

// The process's display system, set by its creator before Initialize; null when there is none.
extern CVMKDisplaySystem* g_displaySystem;
