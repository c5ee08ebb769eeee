#pragma once
// A stand-in for the application-sync plug-in (id 0) behind the "appsync" view model: a list
// of records and action names the test sets, every change recorded as "what argument".
#include "FakeDdcPlugins.h"

#include "support/PluginStandIn.h"

#include <IAppSync.h>
#include <IAppSync_Tavo.h>
#include <IExecute.h>
#include <RecordText.h>

#include <string>
#include <vector>

namespace test {

class RecordingAppSync : public PluginStandIn<VMK::kAppSyncPluginId>,
                         public VMK::IAppSync,
                         public VMK::IAppSyncSaveControl {
public:
    int getState() override { return state; }

    // Adds a record with the next id.
    void add(const std::wstring& name, const std::wstring& action, int nopoll = 0);

    bool isSupported(int) override { return true; }
    bool isEnabled() override { return enabled; }
    bool setEnabled(bool on) override;
    int getFilterCount() override { return filtered; }
    bool addApp(const std::wstring&, const std::wstring&) override { return false; }
    bool addAppsByPath(const std::list<std::wstring>& paths) override;
    bool addAppByPath(const std::wstring&) override { return false; }
    bool commit() override { return true; }
    bool saveIcons(const std::map<std::wstring, HICON>&) override { return true; }
    bool refreshRunningApps() override;
    void saveAllIcons() override {}
    void notifySettingChanged() override { calls.push_back(L"notify"); }
    void requestSave() override {}
    bool removeApp(int id) override;
    bool getActionValues(int, std::list<std::wstring>& out) override;
    bool getActions(int, std::list<std::wstring>& out) override;
    std::wstring translateName(const std::wstring& name) override { return name; }
    bool getFilterList(std::list<VMK::AppFilterEntry>&) override { return true; }
    int getAppCount() override { return static_cast<int>(records.size()); }
    bool getAppRecords(VMK::AppTuningRecord* out, int& count) override { return getDisplayRecords(out, count); }
    bool getDisplayRecords(VMK::AppTuningRecord* out, int& count) override;
    bool setAppAction(int id, const std::wstring& action, int reserved) override;
    bool reservedA(int) override { return true; }
    bool reservedB(int) override { return true; }
    int clearFilter() override;
    bool isFilterOn() override { return filtered > 0; }
    bool isDesktopWindow(const VMK::AppID&) override { return false; }
    bool isRestoreEnabled() override { return restore; }
    bool setRestoreEnabled(bool on) override;
    void getRestoreAction(std::wstring& out, int) override { out = restoreAction; }
    bool setRestoreAction(int display, const std::wstring& action) override;
    bool lookupAppRecord(const VMK::AppID&, VMK::AppTuningRecord*) override { return false; }
    VMK::IAppSyncAction* getAction() override { return nullptr; }
    void setSave(bool save) override;

    int state = VMK::kPluginRunning;
    std::vector<VMK::AppTuningRecord> records;
    std::list<std::wstring> actions;      // the display's actions (base list)
    std::list<std::wstring> actionValues; // the brand's list of each record
    bool enabled = true;
    bool restore = false;
    std::wstring restoreAction = L"Standard";
    int filtered = 0;
    bool refreshAdds = false;             // whether a refresh finds programs to add
    std::vector<std::wstring> calls;      // "what argument" of every change, in order
};

// A product with plug-in 0 (or without it) whose page jobs wait until the test runs them.
class AppSyncProduct : public BusProduct, public VMK::IExecute {
public:
    VMK::IPlugin* getPlugin(int id) override { return id == VMK::kAppSyncPluginId && !missing ? &appSync : nullptr; }

    bool runOnUiThread(std::shared_ptr<VMK::IVMKJob>* job, std::shared_ptr<VMK::WorkOperation>*, int) override;
    bool runOnWorker(std::shared_ptr<VMK::IVMKJob>*, std::shared_ptr<VMK::WorkOperation>*, int) override { return false; }
    bool runOnThread(VMK::IVMKThread*, std::shared_ptr<VMK::IVMKJob>*, std::shared_ptr<VMK::WorkOperation>*, int) override
    {
        return false;
    }
    bool runDetached(std::shared_ptr<VMK::IVMKJob>*) override { return false; }
    bool startTimer(UINT, UINT, bool, std::shared_ptr<VMK::IVMKJob>*, VMK::TimerToken*) override { return false; }
    bool withPresenter(VMK::Object*, const std::function<void(VMK::IPresenter2*)>&) override { return false; }
    // Runs the page jobs queued so far; how many ran.
    int runPageJobs();

    RecordingAppSync appSync;
    bool missing = false;
    std::vector<std::shared_ptr<VMK::IVMKJob>> pageJobs;
};

// Storage whose common data folder is a folder of the machine's disk.
class FolderStorage : public FakeStorage {
public:
    void getFolder(int, std::wstring& folder) override { folder = commonData; }
    std::wstring commonData = L"C:\\ProgramData\\Vellmark";
};

} // namespace test
