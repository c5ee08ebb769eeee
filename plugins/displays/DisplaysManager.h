#pragma once
// The displays plug-in (id 3): the list of the monitors Windows reports, a record and an EDID
// per monitor, display ids and identities, and the display and screen the user works on, which
// it remembers across runs ("control_display_uid", "control_screen_uid" in the product's key).
// Other plug-ins reach it through IDisplay, IDisplayTopology, IDisplaySettings and IDisplayEdid.
#include "DisplayChangeEvents.h"
#include "DisplaySettingManager.h"
#include "DisplaySettings.h"
#include "DisplaySnapshot.h"
#include "DisplayTable.h"
#include "DisplayTopology.h"
#include "EdidDecoder.h"
#include "IDisplay.h"
#include "IDisplayEdid.h"

#include <MapLock.h>
#include <PlugInBase.h>

#include <atomic>
#include <functional>
#include <memory>

namespace VMK {

class IStorage;
class VmkUiThread;

class DisplaysManager : public PlugInBase,
                        public IDisplay,
                        public DisplayTopology,
                        public DisplaySettings,
                        public IDisplayEdid {
public:
    // The stored choices, as text in the product's key of the user hive.
    static constexpr const wchar_t* kDisplaySetting = L"control_display_uid";
    static constexpr const wchar_t* kScreenSetting = L"control_screen_uid";
    // Keys of the data events (publisher 3) that report a new current display or screen.
    static constexpr const wchar_t* kDisplayChangedKey = L"control_disp_changed";
    static constexpr const wchar_t* kScreenChangedKey = L"control_screen_changed";

    // Starts the plug-in's own job thread.
    explicit DisplaysManager(IProduct* product);
    ~DisplaysManager() override;

    // "DisplaysManager".
    bool getName(std::wstring& name) override;
    // Subscribes display, hotkey and session changes, enumerates, starts the display-mode
    // hotkeys and the identify overlays, and enters state 1.
    void init() override;

    // Lists the monitors anew and chooses the current display and screen from the stored
    // choices. One enumeration at a time: records of one run are never paired with the EDIDs
    // of another.
    virtual void enumerate();
    // Makes the lowest display id current and stores its identity; nothing when there is none.
    virtual void selectFirstDisplay();
    // Chooses the current screen: the stored one, else the current display's, else the first.
    virtual void restoreCurrentScreen();
    // While true, the current display and the current screen move together.
    virtual bool screenFollowsDisplay();
    // The screen id of a display: the first active display of its clone group, else its own id.
    virtual DWORD screenOf(DWORD id);
    // The display chosen when no stored choice applies: the lowest id, active or not; 0 for none.
    virtual DWORD defaultDisplay();
    virtual bool isValidDisplay(DWORD id);
    // Pairs the active displays of `before` with those of now; true when the set changed.
    virtual bool diffDisplays(const DisplayRecordMap& before, std::vector<DispConfigChangedEventArgs::IdPair>& pairs);
    // Queues a re-enumeration on the plug-in's own thread after `delayMs` (one per burst).
    virtual void scheduleReEnumeration(DWORD delayMs, const DisplayRecordMap& before);
    // scheduleReEnumeration() with the time a display change takes to settle.
    virtual void reEnumerateDelayed(const DisplayRecordMap& before);

    // Display changes, session changes and the display-mode hotkeys.
    void onSystemEvent(int id, SystemEventArgs* args) override;

    int getDisplayIndex(DWORD display) override;
    DWORD resolveDisplay(DWORD display) override;
    int getScreenIndex(DWORD display) override;
    DWORD getScreenId(int index) override;
    DWORD findByUid(const std::wstring& uid, bool all) override;
    DWORD findByModelSerial(const std::wstring& modelId, const std::wstring& serial, bool all) override;
    void getUid(const DisplayInfo& record, std::wstring& uid) override;
    DWORD getCurrentDisplay() override;
    DWORD setCurrentDisplay(DWORD display) override;
    bool getDisplayInfo(DWORD display, DisplayInfo& record) override;
    bool getDisplayInfos(bool all, std::list<DisplayInfo>& records) override;
    bool getActiveDisplayInfos(std::list<DisplayInfo>& records) override;
    bool getEdid(DWORD display, BYTE* buffer, DWORD size) override;
    DWORD findByEdid(const BYTE* edid, DWORD size) override;
    DWORD setCurrentScreen(DWORD display) override;
    DWORD getCurrentScreen() override;
    bool getScreenInfo(int index, DisplayInfo& record) override;
    bool getScreenInfos(std::list<DisplayInfo>& records) override;
    bool setNativeResolution(DWORD display) override;
    void identify() override;
    bool reEnumerate() override;
    void reEnumerateLater() override;
    bool post(std::shared_ptr<IVMKJob>* job, std::shared_ptr<WorkOperation>* token) override;
    bool getAllDisplayInfos(std::list<DisplayInfo>& records) override;
    bool setBackendKey(DWORD displayId, std::int32_t low, std::int32_t high) override;
    bool getBackendKey(DWORD display, std::int32_t key[2]) override;

    bool getSerial(const BYTE* edid, std::wstring& serial) const override;
    bool getMonitorName(const BYTE* edid, std::wstring& name) const override;
    bool getModelId(const BYTE* edid, std::wstring& modelId) const override;

protected:
    // Steps of init(): the display, hotkey and session changes subscribed; the hotkey manager
    // and the identify overlays started; state 1 entered and announced `announcements` times
    // (nothing when the plug-in runs already).
    void subscribeSystemEvents();
    void startServices();
    void announceRunning(int announcements);
    // The display-mode hotkey manager init() makes when there is none; a brand plug-in makes
    // its own.
    virtual std::unique_ptr<DisplaySettingManager> makeHotkeyManager();
    // The hotkey manager; null before init().
    DisplaySettingManager* hotkeys() const noexcept { return m_hotkeyManager.get(); }
    // Adds what a brand knows of the displays to an enumeration's outcome before it is
    // published, so that no reader ever sees a record without it.
    virtual void completeSnapshot(DisplaySnapshot& snapshot);
    // Changes the records where they stand, under the record lock: an enumeration that swaps
    // in a new map meanwhile is never undone.
    void changeRecords(const std::function<void(DisplayRecordMap&)>& change);
    // The current display id as it stands (0 = none yet), and its replacement without storing
    // it or telling anyone.
    DWORD currentDisplayId() const noexcept { return m_currentDisplay.load(); }
    void replaceCurrentDisplay(DWORD id) noexcept { m_currentDisplay.exchange(id); }
    // A copy of the record map, taken under its lock.
    DisplayTable table();
    // The record of a display id (not an argument); false when there is none.
    bool recordOf(DWORD id, DisplayInfo& record);
    // The product's settings; null when the product keeps none.
    IStorage* storage();
    bool readSetting(const wchar_t* name, std::wstring& value);
    void writeSetting(const wchar_t* name, const std::wstring& value);
    // Stores the identity of display `id` under `name` when the display has a record.
    void storeUidOf(const wchar_t* name, DWORD id);
    void fireEvent(const wchar_t* key);

private:
    // Held for a whole enumeration, so that two never interleave.
    MapLock m_enumerationLock;
    // Display id -> record, and its lock.
    MapLock m_recordsLock;
    DisplayRecordMap m_records;
    // Display id -> EDID base block, and its lock.
    MapLock m_edidsLock;
    EdidMap m_edids;
    // The current display and screen ids; 0 = none yet.
    std::atomic<DWORD> m_currentDisplay{0};
    std::atomic<DWORD> m_currentScreen{0};
    // The plug-in's own job thread; null when it could not be started.
    VmkUiThread* m_thread = nullptr;
    // Whether this plug-in started the identify overlays (and so must stop them).
    bool m_overlaysStarted = false;
    // The display-mode hotkeys and mode changes; made by init(), goes after the job thread.
    std::unique_ptr<DisplaySettingManager> m_hotkeyManager;
    EdidDecoder m_decoder;
    // Follows display and session changes; declared last, so it goes first.
    DisplayChangeEvents m_changeEvents{*this};
};

} // namespace VMK
