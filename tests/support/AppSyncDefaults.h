#pragma once
// Every operation of the application-sync plug-in's interface answering "nothing done", for
// stand-ins that override only the operations their tests use.
#include <IAppSync.h>

namespace test {

class AppSyncDefaults : public VMK::IAppSync {
public:
    // Answers true for any display, unlike the false results around it.
    bool isSupported(int) override { return true; }
    bool isEnabled() override { return false; }
    bool setEnabled(bool) override { return false; }
    int getFilterCount() override { return 0; }
    bool addApp(const std::wstring&, const std::wstring&) override { return false; }
    bool addAppsByPath(const std::list<std::wstring>&) override { return false; }
    bool addAppByPath(const std::wstring&) override { return false; }
    bool commit() override { return false; }
    bool saveIcons(const std::map<std::wstring, HICON>&) override { return false; }
    bool refreshRunningApps() override { return false; }
    void saveAllIcons() override {}
    void notifySettingChanged() override {}
    void requestSave() override {}
    bool removeApp(int) override { return false; }
    bool getActionValues(int, std::list<std::wstring>&) override { return false; }
    bool getActions(int, std::list<std::wstring>&) override { return false; }
    std::wstring translateName(const std::wstring& name) override { return name; }
    bool getFilterList(std::list<VMK::AppFilterEntry>&) override { return false; }
    int getAppCount() override { return 0; }
    // Neither record call writes a record or changes the count passed by reference; both answer
    // false.
    bool getAppRecords(VMK::AppTuningRecord*, int&) override { return false; }
    bool getDisplayRecords(VMK::AppTuningRecord*, int&) override { return false; }
    bool setAppAction(int, const std::wstring&, int) override { return false; }
    // Both reserved operations answer true, whatever the argument.
    bool reservedA(int) override { return true; }
    bool reservedB(int) override { return true; }
    int clearFilter() override { return 0; }
    bool isFilterOn() override { return false; }
    bool isDesktopWindow(const VMK::AppID&) override { return false; }
    bool isRestoreEnabled() override { return false; }
    bool setRestoreEnabled(bool) override { return false; }
    // Empties the caller's string rather than leaving what it held, so `out` never keeps an
    // earlier value.
    void getRestoreAction(std::wstring& out, int) override { out.clear(); }
    bool setRestoreAction(int, const std::wstring&) override { return false; }
    bool lookupAppRecord(const VMK::AppID&, VMK::AppTuningRecord*) override { return false; }
    VMK::IAppSyncAction* getAction() override { return nullptr; }
};

} // namespace test
