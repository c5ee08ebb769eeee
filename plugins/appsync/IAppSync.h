#pragma once
// The application-sync plug-in (id 0) as the user interface, the drop of program files and the
// application store see it. Display 0 is the current display. Any thread unless said.
#include "AppTuningRecord.h"

#include <windows.h>

#include <list>
#include <map>
#include <string>

namespace VMK {

class AppID;
class IAppSyncAction;

// An entry of the filter list the pages may show.
struct AppFilterEntry {
    int id = 0;
    int flags = 0;
    std::wstring name;
    std::wstring description;
    std::wstring kind;
};

class IAppSync {
public:
    virtual ~IAppSync() = default;
    virtual bool isSupported(int display) = 0;
    // The user's switch "enable_appsync".
    virtual bool isEnabled() = 0;
    // Sets the switch (and the store's); "on_off" when it changed. Answers isEnabled(). A switch
    // the settings do not keep stays as it was, and "setting_refused" (SettingRefusedArgs) tells
    // why.
    [[nodiscard]] virtual bool setEnabled(bool on) = 0;
    // How many applications the user removed from the list.
    virtual int getFilterCount() = 0;
    // Stores an application without an action; false when it is stored already (a save is
    // requested then).
    virtual bool addApp(const std::wstring& displayName, const std::wstring& appKey) = 0;
    virtual bool addAppsByPath(const std::list<std::wstring>& paths) = 0;
    virtual bool addAppByPath(const std::wstring& path) = 0;
    virtual bool commit() = 0;
    // Writes the icons of a drop, by name, into the icon folder.
    virtual bool saveIcons(const std::map<std::wstring, HICON>& icons) = 0;
    // Adds the running applications not yet stored nor filtered; true when any was added.
    virtual bool refreshRunningApps() = 0;
    virtual void saveAllIcons() = 0;
    // The icons written, then "setting_changed".
    virtual void notifySettingChanged() = 0;
    virtual void requestSave() = 0;
    virtual bool removeApp(int id) = 0;
    virtual bool getActionValues(int display, std::list<std::wstring>& out) = 0;
    virtual bool getActions(int display, std::list<std::wstring>& out) = 0;
    virtual std::wstring translateName(const std::wstring& name) = 0;
    virtual bool getFilterList(std::list<AppFilterEntry>& out) = 0;
    virtual int getAppCount() = 0;
    // Copies up to `count` records; `count` receives how many.
    virtual bool getAppRecords(AppTuningRecord* records, int& count) = 0;
    // The same with actions and names as the user reads them.
    virtual bool getDisplayRecords(AppTuningRecord* records, int& count) = 0;
    // The action (a display text) for the application of that id.
    virtual bool setAppAction(int id, const std::wstring& action, int reserved) = 0;
    virtual bool reservedA(int value) = 0;
    virtual bool reservedB(int value) = 0;
    // Empties the user's filter on the plug-in's thread.
    virtual int clearFilter() = 0;
    virtual bool isFilterOn() = 0;
    // Whether the identity is explorer's desktop window ("Progman" or "WorkerW").
    virtual bool isDesktopWindow(const AppID& id) = 0;
    // Whether leaving an application for the desktop restores the desktop action.
    virtual bool isRestoreEnabled() = 0;
    // Sets the switch "en_restore"; answers isRestoreEnabled(). Kept as setEnabled() is.
    [[nodiscard]] virtual bool setRestoreEnabled(bool on) = 0;
    virtual void getRestoreAction(std::wstring& out, int display) = 0;
    // False before the plug-in runs, and for a choice the settings do not keep ("setting_refused"
    // tells why; the choice stays as it was).
    [[nodiscard]] virtual bool setRestoreAction(int display, const std::wstring& action) = 0;
    // Copies the stored record of the application; true when it carries a colour mode.
    virtual bool lookupAppRecord(const AppID& id, AppTuningRecord* out) = 0;
    // The action engine; null without one.
    virtual IAppSyncAction* getAction() = 0;
};

// Called with the dropped paths and their icons by name (the drop of program files on the
// page); null until the plug-in exists.
using FilesDroppedCallback = void (*)(const std::list<std::wstring>& paths, const std::map<std::wstring, HICON>& icons);
extern FilesDroppedCallback g_filesDropped;

} // namespace VMK
