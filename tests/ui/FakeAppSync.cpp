/*
 * Implements the recording app-sync plug-in's changing calls and the product's queued page jobs.
 * Each call that changes something appends a text line to calls, such as "remove 3" or "restore
 * 1", and updates the field a later getter reads, so a test can check both the order of calls and
 * the resulting state. Lists and records come straight from fields the test fills. Jobs handed to
 * the UI-thread entry are only queued and run when the test calls runPageJobs.
 */
#include "FakeAppSync.h"

#include <IVMKJob.h>

#include <algorithm>

namespace test {

// Ids continue from the last record, so the first is 1; the key is a path built from the name,
// "notepad" giving c:\apps\notepad.exe.
void RecordingAppSync::add(const std::wstring& name, const std::wstring& action, int nopoll)
{
    VMK::AppTuningRecord record;
    record.size = VMK::kAppTuningRecordSize;
    record.id = records.empty() ? 1 : records.back().id + 1;
    record.nopoll = nopoll;
    VMK::SetRecordText(record.name, name);
    VMK::SetRecordText(record.action, action);
    VMK::SetRecordText(record.key, L"c:\\apps\\" + name + L".exe");
    records.push_back(record);
}

// Answers the state asked for, so disabling reports false.
bool RecordingAppSync::setEnabled(bool on)
{
    calls.push_back(std::wstring(L"enable ") + (on ? L"1" : L"0"));
    enabled = on;
    return on;
}

bool RecordingAppSync::addAppsByPath(const std::list<std::wstring>& paths)
{
    for (const std::wstring& path : paths)
        calls.push_back(L"add " + path);
    return true;
}

bool RecordingAppSync::refreshRunningApps()
{
    calls.push_back(L"refresh");
    return refreshAdds;
}

bool RecordingAppSync::removeApp(int id)
{
    calls.push_back(L"remove " + std::to_wstring(id));
    return true;
}

// The record id is ignored: every record gets the same list.
bool RecordingAppSync::getActionValues(int, std::list<std::wstring>& out)
{
    out = actionValues;
    return true;
}

bool RecordingAppSync::getActions(int, std::list<std::wstring>& out)
{
    out = actions;
    return true;
}

// count comes in as the room in out and goes back as the number copied: room for 10 with 3 records
// copies 3 and sets count to 3.
bool RecordingAppSync::getDisplayRecords(VMK::AppTuningRecord* out, int& count)
{
    count = std::min(count, static_cast<int>(records.size()));
    std::copy_n(records.begin(), count, out);
    return true;
}

bool RecordingAppSync::setAppAction(int id, const std::wstring& action, int reserved)
{
    calls.push_back(L"action " + std::to_wstring(id) + L" " + action + L" " + std::to_wstring(reserved));
    return true;
}

int RecordingAppSync::clearFilter()
{
    calls.push_back(L"clear_filter");
    filtered = 0;
    return 0;
}

bool RecordingAppSync::setRestoreEnabled(bool on)
{
    calls.push_back(std::wstring(L"restore ") + (on ? L"1" : L"0"));
    restore = on;
    return true;
}

// The display is logged, but one restore action is kept for all displays.
bool RecordingAppSync::setRestoreAction(int display, const std::wstring& action)
{
    calls.push_back(L"restore_action " + std::to_wstring(display) + L" " + action);
    restoreAction = action;
    return true;
}

void RecordingAppSync::setSave(bool save)
{
    calls.push_back(std::wstring(L"save ") + (save ? L"1" : L"0"));
}

// The job is kept, not run; the token and the last argument are ignored.
bool AppSyncProduct::runOnUiThread(std::shared_ptr<VMK::IVMKJob>* job, std::shared_ptr<VMK::WorkOperation>*, int)
{
    pageJobs.push_back(*job);
    return true;
}

// Swapping first means jobs queued while these run wait for the next call and are not counted in
// this one.
int AppSyncProduct::runPageJobs()
{
    std::vector<std::shared_ptr<VMK::IVMKJob>> jobs;
    jobs.swap(pageJobs);
    for (const auto& job : jobs)
        job->run(nullptr);
    return static_cast<int>(jobs.size());
}

} // namespace test
