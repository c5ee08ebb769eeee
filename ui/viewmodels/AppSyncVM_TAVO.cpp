#include "AppSyncVM_TAVO.h"

#include "JsonHelper.h"

#include "presenter/MemberName.h"

#include <IAppSync.h>
#include <IAppSync_Tavo.h>
#include <IPlugin.h>
#include <IStorage.h>
#include <IconFiles.h>
#include <RecordText.h>

#include <cwchar>
#include <list>

namespace VMK {
namespace {

constexpr int kAppSyncCurrentDisplay = 0;
// Each application's own list starts with leaving the mode as it is.
constexpr const wchar_t* kNoChange = L"No change";

// The record's icon file when the plug-in wrote one, else empty: an application without an icon
// (no window icon, no program file) has no file, and a name for it would only be a failed request.
std::wstring ExistingIconFile(const std::wstring& folder, const std::wstring& name, int id)
{
    if (folder.empty())
        return {};
    const std::wstring path = BrandIconFilePath(folder, name, id);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ? path : std::wstring();
}

} // namespace

AppSyncVM_TAVO::AppSyncVM_TAVO(IBasicPresenter* presenter) : AppSyncVM(presenter) {}

AppSyncVM_TAVO::~AppSyncVM_TAVO()
{
    listener().unsubscribeAll();
}

void AppSyncVM_TAVO::init(IProduct* product, IStorage* storage)
{
    AppSyncVM::init(product, storage);
    if (plugin() && plugin()->getState() == kPluginRunning)
        takeReady();
}

bool AppSyncVM_TAVO::getData(std::wstring member, std::wstring& out)
{
    if (appSync() && isMember(member, L"filter")) {
        JsonHelper json(L"appsync.filter");
        json.addInt(L"value", appSync()->getFilterCount());
        return json.toString(out);
    }
    return AppSyncVM::getData(member, out);
}

bool AppSyncVM_TAVO::setData(std::wstring member, const std::wstring& value)
{
    if (isMember(member, L"save")) {
        auto* save = dynamic_cast<IAppSyncSaveControl*>(plugin());
        if (!save || !appSync())
            return false;
        save->setSave(std::wcstol(value.c_str(), nullptr, 10) != 0);
        return true;
    }
    return AppSyncVM::setData(member, value);
}

bool AppSyncVM_TAVO::call(std::wstring member, const std::wstring& arguments, std::wstring& out)
{
    if (appSync() && isMember(member, L"refresh")) {
        if (appSync()->refreshRunningApps())
            appSync()->notifySettingChanged();
        return true;
    }
    return AppSyncVM::call(member, arguments, out);
}

std::wstring AppSyncVM_TAVO::iconFolder()
{
    const std::wstring folder = ApplicationIconFolder(storage());
    if (!folder.empty())
        CreateIconFolder(folder);
    return folder;
}

bool AppSyncVM_TAVO::buildConfigJson(int display, std::wstring& out)
{
    out.clear();
    if (!appSync())
        return false;
    std::list<std::wstring> values;
    appSync()->getActionValues(display, values);
    values.push_front(kNoChange);
    const std::wstring presets = presetLines(values);

    const std::vector<AppTuningRecord> records = displayRecords();
    const std::wstring folder = iconFolder();
    // One pass into room for every record: a thousand applications are no slower per record.
    out.reserve(records.size() * (presets.size() + 4 * kAppTuningTextLength) + 64);
    out += L"{\n\"name\":\"appsync.config\",\n\n\t\"configs\": [\n";
    for (size_t i = 0; i < records.size(); ++i) {
        const AppTuningRecord& record = records[i];
        const std::wstring name = RecordText(record.name);
        out += L"\t\t{\"id\":" + std::to_wstring(record.id) + L", ";
        out += record.nopoll != 0 ? L"\"nopoll\":1, " : L"\"nopoll\":0, ";
        out += L"\"appname\":" + JsonHelper::quote(name) + L", ";
        out += L"\"preset\":" + JsonHelper::quote(RecordText(record.action)) + L", ";
        out += L"\"icon_filename\":" + JsonHelper::quote(ExistingIconFile(folder, name, record.id)) + L", \t\"presets\": [\n";
        out += presets;
        out += L"\t]\n";
        out += i + 1 == records.size() ? L"}\n" : L"},\n";
    }
    out += L"\t]\n}\n";
    return true;
}

} // namespace VMK
