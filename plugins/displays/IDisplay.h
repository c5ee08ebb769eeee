#pragma once
// The displays plug-in as every other plug-in sees it: display records, the current display and
// screen, EDIDs and identities.
//
// A display argument follows one rule throughout: 0 is the current display, 1 to 0xFFFF the n-th
// active display in ascending id order (the current display when there are fewer), and any
// larger value a display id, taken as it is. "All" selects every record, the idle monitors
// included, instead of the active ones. Every operation runs on the caller's thread and works
// on copies taken under the plug-in's locks.
#include <DisplayInfo.h>
#include <IVMKJob.h>
#include <WorkOperation.h>

#include <windows.h>

#include <list>
#include <memory>
#include <string>

namespace VMK {

class IDisplay {
public:
    virtual ~IDisplay() = default;

    // 1-based position of the display among the active ones; 1 when it is not active; a
    // resolved value below 0x10000 (no display at all) unchanged.
    virtual int getDisplayIndex(DWORD display) = 0;
    // The display id the argument names.
    virtual DWORD resolveDisplay(DWORD display) = 0;
    // 1-based position of the display's screen among getScreenInfos(); 1 when not found.
    virtual int getScreenIndex(DWORD display) = 0;
    // The id of the index-th screen (1-based, 0 counts as 1); 0 beyond the list.
    virtual DWORD getScreenId(int index) = 0;
    // The first record whose identity is exactly `uid`; 0 for an empty text or none.
    virtual DWORD findByUid(const std::wstring& uid, bool all) = 0;
    // The first active record with this model id and serial, else (with all) the first idle
    // one; 0 for none.
    virtual DWORD findByModelSerial(const std::wstring& modelId, const std::wstring& serial, bool all) = 0;
    // The identity of a record: "<model id> (<serial>)".
    virtual void getUid(const DisplayInfo& record, std::wstring& uid) = 0;
    // The current display; the first one is chosen when none is yet.
    virtual DWORD getCurrentDisplay() = 0;
    // Makes the display current (remembered across runs, "control_disp_changed" when it
    // changed); an unknown display changes nothing. Answers the current display.
    virtual DWORD setCurrentDisplay(DWORD display) = 0;
    // A copy of the display's record; false when there is none.
    virtual bool getDisplayInfo(DWORD display, DisplayInfo& record) = 0;
    // Copies of every record (all) or of the active ones, ascending id; the list is cleared first.
    virtual bool getDisplayInfos(bool all, std::list<DisplayInfo>& records) = 0;
    // The active displays: the list every other subsystem works with.
    virtual bool getActiveDisplayInfos(std::list<DisplayInfo>& records) = 0;
    // Copies up to `size` bytes (at most 128) of the display's EDID; false when it has none.
    virtual bool getEdid(DWORD display, BYTE* buffer, DWORD size) = 0;
    // The first active display whose EDID equals the 128 bytes; 0 for none or another size.
    virtual DWORD findByEdid(const BYTE* edid, DWORD size) = 0;
    // Makes the display's screen current (remembered across runs, "control_screen_changed"
    // when it changed); only active displays qualify. Answers the current screen.
    virtual DWORD setCurrentScreen(DWORD display) = 0;
    // The current screen; chosen from the stored choice when none is yet.
    virtual DWORD getCurrentScreen() = 0;
    // A copy of the index-th (1-based) entry of getScreenInfos(); false beyond the list.
    virtual bool getScreenInfo(int index, DisplayInfo& record) = 0;
    // The active displays with each clone group replaced by one copy of its screen's record;
    // true when the list is not empty.
    virtual bool getScreenInfos(std::list<DisplayInfo>& records) = 0;
    // Switches the display to its native mode; false when it already shows that size or the
    // change did not succeed.
    virtual bool setNativeResolution(DWORD display) = 0;
    // Shows each display's number on it.
    virtual void identify() = 0;
    // Enumerates now and tells the system what changed ("ConfigChanged" or "SettingChanged").
    virtual bool reEnumerate() = 0;
    // Enumerates on the plug-in's own thread once the displays have settled.
    virtual void reEnumerateLater() = 0;
    // Runs the job on the plug-in's own job thread (at once when posted from that thread).
    virtual bool post(std::shared_ptr<IVMKJob>* job, std::shared_ptr<WorkOperation>* token) = 0;
    // Copies of every record, ascending id; true when there is any.
    virtual bool getAllDisplayInfos(std::list<DisplayInfo>& records) = 0;
    // Stores the DDC back end's key in the record of that display id (not an argument).
    virtual bool setBackendKey(DWORD displayId, std::int32_t low, std::int32_t high) = 0;
    // The key of the display's screen record; false when the display is no screen.
    virtual bool getBackendKey(DWORD display, std::int32_t key[2]) = 0;
};

} // namespace VMK
