/*
 * Connects the pages' "appsync" members to the application-sync plug-in: getData, setData and call
 * match the member name and answer from IAppSync, returning false for an unknown member or before
 * init has found the plug-in. Events from the plug-in's thread come back through onDataEvent: a
 * list change resends the configuration text, a refused setting is told under the page's setting
 * name, and save outcomes are stored under m_saveLock so that a later "save" read by the page sees
 * the last one. The ready notice goes out at most once, guarded by takeReady, and browsing is
 * posted to the UI thread rather than run inside the page call.
 */
#include "AppSyncVM.h"

#include "JsonHelper.h"
#include "ProgramBrowseDialog.h"

#include "dialog/IGui.h"
#include "presenter/IBasicPresenter.h"
#include "presenter/IPresenter.h"
#include "presenter/MemberName.h"

#include <AppSyncConfigText.h>
#include <AppSyncModeTables.h>
#include <AppSyncNotices.h>
#include <DataEventArgs.h>
#include <DebugPrint.h>
#include <IAppSync.h>
#include <IAppSyncFiles.h>
#include <IExecute.h>
#include <IPlugin.h>
#include <IProduct.h>
#include <IVMKThread.h>
#include <MemberFuncJob.h>
#include <ResourceString.h>

#include <cwchar>
#include <list>

namespace VMK {
namespace {

// Passed as the display to every display-specific plug-in call.
constexpr int kCurrentDisplay = 0;
// Matched against DataEventArgs::key in onDataEvent to resend the whole list.
constexpr const wchar_t* kListChangedKey = L"setting_changed";
// The action text of "set_action" has room for this many characters.
constexpr size_t kLongestAction = 99;

std::wstring flag(bool on)
{
    return on ? L"1" : L"0";
}

bool isOn(const std::wstring& value)
{
    // Any non-zero leading number is on: "1" and "2" are on, while "0", "" and "yes" are off
    // because wcstol gives 0.
    return std::wcstol(value.c_str(), nullptr, 10) != 0;
}

// A whole decimal number, nothing before or after it.
bool parseId(const std::wstring& text, int& id)
{
    if (text.empty())
        return false;
    wchar_t* end = nullptr;
    const long value = std::wcstol(text.c_str(), &end, 10);
    // "12" gives 12; "12x" and "" are refused, and id is written only on success.
    if (end == text.c_str() || *end != L'\0')
        return false;
    id = static_cast<int>(value);
    return true;
}

// Why the system refused to write the person's list, as the page says it.
std::wstring refusalReason(DWORD error)
{
    // Any code without its own text, such as 32, appears as its number.
    switch (error) {
    case ERROR_DISK_FULL:
        return L"the disk is full";
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return L"the file or its folder is read-only";
    default:
        return L"Windows could not write the file (error " + std::to_wstring(error) + L")";
    }
}

} // namespace

AppSyncVM::AppSyncVM(IBasicPresenter* presenter) : ViewModelBase(presenter, L"appsync") {}

AppSyncVM::~AppSyncVM()
{
    listener().unsubscribeAll();
}

void AppSyncVM::init(IProduct* product, IStorage* storage)
{
    m_product = product;
    m_storage = storage;
    if (!product)
        return;
    // m_appSync stays null when the plug-in is missing or has no IAppSync face, yet both
    // subscriptions are still made.
    m_plugin = product->getPlugin(kAppSyncPluginId);
    m_appSync = dynamic_cast<IAppSync*>(m_plugin);
    listener().subscribe(product, kAppSyncPluginId, static_cast<IDataEvent*>(this));
    listener().subscribe(product, kAppSyncPluginId, static_cast<IPluginEvent*>(this));
}

bool AppSyncVM::getData(std::wstring member, std::wstring& out)
{
    if (!m_appSync)
        return false;
    if (isMember(member, L"supported")) {
        JsonHelper json(L"appsync.supported");
        json.addInt(L"value", m_appSync->isSupported(kCurrentDisplay) ? 1 : 0);
        return json.toString(out);
    }
    // Both member spellings give the same answer.
    if (isMember(member, L"enabled") || isMember(member, L"enable")) {
        JsonHelper json(L"appsync.enabled");
        json.addInt(L"supported", m_appSync->isSupported(kCurrentDisplay) ? 1 : 0);
        json.addInt(L"value", m_appSync->isEnabled() ? 1 : 0);
        return json.toString(out);
    }
    if (isMember(member, L"config"))
        return buildConfigJson(kCurrentDisplay, out);
    if (isMember(member, L"save")) {
        JsonHelper json(L"appsync.save");
        fillSaveNotice(json);
        return json.toString(out);
    }
    if (isMember(member, L"enable_restore")) {
        JsonHelper json(L"appsync.enable_restore");
        // Restoring is reported as supported unconditionally, unlike "enabled", which asks the
        // plug-in.
        json.addInt(L"supported", 1);
        json.addInt(L"value", m_appSync->isRestoreEnabled() ? 1 : 0);
        return json.toString(out);
    }
    if (isMember(member, L"restore_action")) {
        std::wstring action;
        // The current action comes with the full list of actions the page can choose from.
        m_appSync->getRestoreAction(action, kCurrentDisplay);
        std::list<std::wstring> actions;
        m_appSync->getActions(kCurrentDisplay, actions);
        JsonHelper json(L"appsync.restore_action");
        json.addInt(L"supported", 1);
        json.AddValue(L"value", action);
        json.addArray(L"values", actions);
        return json.toString(out);
    }
    return false;
}

bool AppSyncVM::setData(std::wstring member, const std::wstring& value)
{
    if (!m_appSync)
        return false;
    // The page reads each back: a change the settings did not keep is not made, and the plug-in's
    // "setting_refused" tells the page why.
    if (isMember(member, L"enabled") || isMember(member, L"enable")) {
        // Answers true even when the plug-in keeps the old state; the mismatch is only logged.
        switchTo(isOn(value));
        return true;
    }
    if (isMember(member, L"enable_restore")) {
        // setRestoreEnabled returns the state it ended in, and a difference from the request is
        // only logged.
        if (m_appSync->setRestoreEnabled(isOn(value)) != isOn(value))
            DebugPrint(L"[AppSyncVM] restoring on the desktop stays %ls\n", isOn(value) ? L"off" : L"on");
        return true;
    }
    if (isMember(member, L"restore_action")) {
        if (!m_appSync->setRestoreAction(kCurrentDisplay, value))
            DebugPrint(L"[AppSyncVM] the desktop action stays as it was\n");
        return true;
    }
    return false;
}

void AppSyncVM::switchTo(bool on)
{
    if (m_appSync->setEnabled(on) != on)
        DebugPrint(L"[AppSyncVM] application sync stays %ls\n", on ? L"off" : L"on");
}

bool AppSyncVM::call(std::wstring member, const std::wstring& arguments, std::wstring& out)
{
    if (!m_appSync)
        return false;
    if (isMember(member, L"getinfo")) {
        // Only the "supported" query is answered, as "1" or "0".
        if (arguments != L"supported")
            return false;
        out = flag(m_appSync->isSupported(kCurrentDisplay));
        return true;
    }
    if (isMember(member, L"is_enabled")) {
        out = flag(m_appSync->isEnabled());
        return true;
    }
    if (isMember(member, L"enable")) {
        switchTo(isOn(arguments));
        return true;
    }
    if (isMember(member, L"refresh")) {
        m_appSync->refreshRunningApps();
        return true;
    }
    if (isMember(member, L"browse")) {
        // The dialog is modal: it runs after the page call has returned, on the dialog's thread.
        auto* execute = dynamic_cast<IExecute*>(m_product);
        // The job holds this raw pointer; runOnUiThread queues it, and the call answers false when
        // the product has no IExecute face.
        std::shared_ptr<IVMKJob> job = std::make_shared<MemberFuncJob<AppSyncVM>>(0, &AppSyncVM::browse, this);
        return execute && execute->runOnUiThread(&job, nullptr, IVMKThread::kPostPriorityQueued);
    }
    if (isMember(member, L"delete"))
        return removeApp(arguments);
    if (isMember(member, L"set_action"))
        return setAction(arguments);
    if (isMember(member, L"get_config"))
        return buildConfigJson(kCurrentDisplay, out);
    if (isMember(member, L"clear_filter")) {
        m_appSync->clearFilter();
        return true;
    }
    if (isMember(member, L"is_filter_on")) {
        out = flag(m_appSync->isFilterOn());
        return true;
    }
    return false;
}

bool AppSyncVM::setAction(const std::wstring& argument)
{
    // "<id>,<action>": the action stops at the first comma or apostrophe.
    int id = 0;
    int consumed = 0;
    // %n counts the characters read for the number: "7,Open" gives id 7 and consumed 1, and a
    // character other than a comma after the number is refused.
    if (std::swscanf(argument.c_str(), L"%d%n", &id, &consumed) != 1 || argument.c_str()[consumed] != L',')
        return false;
    const std::wstring rest = argument.substr(static_cast<size_t>(consumed) + 1);
    // "7,Open'x" keeps "Open"; "7," leaves an empty action, which is refused below.
    const std::wstring action = rest.substr(0, rest.find_first_of(L",'"));
    // The action must be 1 to 99 characters.
    if (action.empty() || action.size() > kLongestAction)
        return false;
    return m_appSync->setAppAction(id, action, 0);
}

bool AppSyncVM::removeApp(const std::wstring& argument)
{
    int id = 0;
    if (!parseId(argument, id))
        return false;
    // The plug-in removes on its own thread and cannot tell an unknown id: look first.
    for (const AppTuningRecord& record : displayRecords()) {
        if (record.id == id)
            return m_appSync->removeApp(id);
    }
    return false;
}

std::wstring AppSyncVM::presetLines(const std::list<std::wstring>& names)
{
    std::wstring lines;
    size_t left = names.size();
    for (const std::wstring& name : names)
        lines += L"\t\t" + JsonHelper::quote(name) + (--left > 0 ? L",\n" : L"\n");
    return lines;
}

std::vector<AppTuningRecord> AppSyncVM::displayRecords()
{
    std::vector<AppTuningRecord> records;
    if (!m_appSync)
        return records;
    int count = m_appSync->getAppCount();
    if (count <= 0)
        return records;
    // The buffer is sized to the count the plug-in reports, which can change before
    // getDisplayRecords runs.
    records.resize(static_cast<size_t>(count));
    if (!m_appSync->getDisplayRecords(records.data(), count) || count < 0)
        count = 0;
    // A failed fetch empties the list, and a smaller count, as it stands after the call, shortens
    // it; a larger one is ignored.
    records.resize(std::min(records.size(), static_cast<size_t>(count)));
    return records;
}

bool AppSyncVM::buildConfigJson(int display, std::wstring& out)
{
    out.clear();
    if (!m_appSync)
        return false;
    std::list<std::wstring> names;
    m_appSync->getActions(display, names);
    // The no-change entry always comes first, ahead of the plug-in's own actions.
    names.push_front(LoadResString(kNoChangeStringId, L""));
    const std::vector<AppTuningRecord> records = displayRecords();
    AppSyncConfigText configs(false);
    // The applications' configuration text comes after the presets array.
    configs.AppendAppSyncConfigs(records.data(), static_cast<int>(records.size()));

    out = L"{\n\"name\":\"appsync.config\",\n\t\"presets\": [\n";
    out += presetLines(names);
    out += L"\t],\n\n";
    out += configs.text();
    out += L"}\n";
    return true;
}

void AppSyncVM::sendConfig()
{
    std::wstring text;
    // Nothing is sent without a presenter.
    if (presenter() && buildConfigJson(kCurrentDisplay, text))
        presenter()->update(text);
}

void AppSyncVM::onDataEvent(int publisher, DataEventArgs* args)
{
    if (publisher != kAppSyncPluginId || !args || !m_appSync)
        return;
    // The key is tested before the argument types, so a list-change event never counts as a
    // refusal or a save.
    if (args->key == kListChangedKey)
        sendConfig();
    else if (auto* refused = dynamic_cast<SettingRefusedArgs*>(args))
        tellSettingRefused(*refused);
    else
        tellSaveNotice(args);
}

void AppSyncVM::tellSettingRefused(const SettingRefusedArgs& refused)
{
    // The page's setting of each user setting the plug-in keeps.
    static const std::pair<const wchar_t*, const wchar_t*> kPageSettings[] = {
        {L"enable_appsync", L"appsync.enabled"},
        {L"en_restore", L"appsync.enable_restore"},
        {L"desktop_action", L"appsync.restore_action"},
    };
    // A refused setting missing from the table tells the page nothing.
    for (const auto& [setting, pageSetting] : kPageSettings) {
        if (refused.setting == setting)
            tellNotStored(pageSetting, refused.value, SaveAnswer::refused(refused.error));
    }
}

bool AppSyncVM::tellSaveNotice(DataEventArgs* args)
{
    // A "taken" answer goes to the page at once and leaves the stored save outcome untouched.
    if (auto* taken = dynamic_cast<AppTakenArgs*>(args)) {
        JsonHelper json(L"appsync.taken");
        json.AddValue(L"added", taken->added);
        json.AddValue(L"listed", taken->listedName);
        json.AddValue(L"listed_key", taken->listedKey);
        sendToPage(json);
        return true;
    }
    {
        // The lock keeps a page reading "save" from seeing half of an update made on the plug-in's
        // thread.
        MapLock::Guard guard(m_saveLock);
        if (args->key == kSaveWrittenKey) {
            m_saved = 1;
            m_waiting = 0;
            m_refusal.clear();
        } else if (args->key == kSaveWaitingKey) {
            const auto* waiting = dynamic_cast<SaveWaitingArgs*>(args);
            m_saved = 0;
            // A waiting event without SaveWaitingArgs counts as kept beside the file (1).
            m_waiting = waiting != nullptr && waiting->inMemory ? 2 : 1;
            m_refusal.clear();
        } else if (auto* refused = dynamic_cast<SaveRefusedArgs*>(args)) {
            m_saved = 0;
            m_waiting = 0;
            m_refusal = refusalReason(refused->error);
        } else {
            // An event of no known kind sends nothing and answers false.
            return false;
        }
    }
    JsonHelper json(L"appsync.save");
    fillSaveNotice(json);
    sendToPage(json);
    return true;
}

void AppSyncVM::fillSaveNotice(JsonHelper& json)
{
    // Asked each time: a list held at the start was told before any page listened.
    auto* files = dynamic_cast<IAppSyncFiles*>(m_plugin);
    // The plug-in is asked outside the lock; only the stored outcome is read under it.
    const bool listHeld = files != nullptr && files->isListHeld();
    const bool filterHeld = files != nullptr && files->isFilterHeld();
    MapLock::Guard guard(m_saveLock);
    json.addInt(L"value", m_saved);
    json.addInt(L"waiting", m_waiting);
    json.AddValue(L"reason", m_refusal);
    json.addInt(L"list_held", listHeld ? 1 : 0);
    json.addInt(L"filter_held", filterHeld ? 1 : 0);
}

void AppSyncVM::onPluginEvent(int pluginId, int state)
{
    // takeReady lets only the first running event through, so the ready notice and its list are
    // sent once.
    if (pluginId != kAppSyncPluginId || state != kPluginRunning || !m_appSync || !takeReady())
        return;
    JsonHelper json(L"evt.appsync_ready");
    json.addInt(L"value", 1);
    sendToPage(json);
    sendConfig();
}

void AppSyncVM::browse()
{
    if (!m_appSync)
        return;
    // Owned by the page's dialog: without an owner the dialog can open behind the browser.
    auto* dialog = dynamic_cast<IPresenter*>(presenter());
    IGui* gui = dialog ? dialog->getGui() : nullptr;
    const std::optional<std::wstring> path = askProgramToAdd(gui ? gui->getHwnd() : nullptr);
    // A cancelled dialog adds nothing.
    if (!path)
        return;
    // The chosen path is added as a one-element list, and the plug-in is then told its settings
    // changed.
    m_appSync->addAppsByPath({*path});
    m_appSync->notifySettingChanged();
}

} // namespace VMK
