// The icons of the listed applications for the pages, as PNG files in the machine-wide icon
// folder. All icon work runs on the plug-in's thread.
#include "AppSyncPlugin.h"
#include "AppSyncPlugin_TAVO.h"

#include "AppSyncStore.h"
#include "AppText.h"
#include "IconFiles.h"
#include "PackageLogo.h"
#include "RecordText.h"

#include <IVMKThread.h>
#include <VMKJobBase.h>

#include <vector>

namespace VMK {
namespace {

// Writes the icons of a drop under their names and destroys them: the page has handed them
// over.
class DroppedIconsJob : public VMKJobBase {
public:
    DroppedIconsJob(std::wstring folder, std::map<std::wstring, HICON> icons)
        : VMKJobBase(0), m_folder(std::move(folder)), m_icons(std::move(icons))
    {
    }
    WorkResult run(WorkOperation*) override
    {
        const bool haveFolder = !m_folder.empty() && CreateIconFolder(m_folder);
        for (const auto& [name, icon] : m_icons) {
            if (icon == nullptr)
                continue;
            if (haveFolder)
                SaveIconAsPng(icon, IconFilePath(m_folder, name));
            DestroyIcon(icon);
        }
        return WorkResult::of<bool>(true);
    }

private:
    std::wstring m_folder;
    std::map<std::wstring, HICON> m_icons;
};

bool containsIgnoringCase(const std::wstring& text, const wchar_t* part)
{
    return LowerCaseCopy(text).find(part) != std::wstring::npos;
}

// A dropped packaged application's icon was written under its key by the drop: it is copied
// to `file`. Answers whether the key was such an application's.
bool exportDroppedIcon(const std::wstring& folder, const std::wstring& key, const std::wstring& file)
{
    if (!IsAppUserModelId(key))
        return false;
    SavePictureFileAsPng(IconFilePath(folder, key), file);
    return true;
}

} // namespace

std::wstring AppSyncPlugin::getIconFolder()
{
    return m_iconFolder;
}

bool AppSyncPlugin::saveIcons(const std::map<std::wstring, HICON>& icons)
{
    // The page empties its map right after this call: the job owns the icons from now on, and
    // runs before the export of the same drop on the same queue.
    postJob(std::make_shared<DroppedIconsJob>(m_iconFolder, icons), IVMKThread::kPostPriority);
    return true;
}

void AppSyncPlugin::saveAllIcons()
{
    AppSyncStore* store = AppSyncStore::existing();
    // Without its folder no icon can be written (the product names none, or it cannot be made).
    if (store == nullptr || m_iconFolder.empty() || !CreateIconFolder(m_iconFolder))
        return;
    int count = store->getCount();
    std::vector<AppTuningRecord> records(static_cast<size_t>(count));
    store->getRecords(records.data(), count);
    exportIcons(records.data(), count);
}

void AppSyncPlugin::exportIcons(const AppTuningRecord* records, int count)
{
    AppSyncStore* store = AppSyncStore::existing();
    if (store == nullptr)
        return;
    for (int i = 0; i < count; ++i) {
        const std::wstring key = RecordText(records[i].key);
        const std::wstring file = IconFilePath(m_iconFolder, std::to_wstring(records[i].id));
        if (!exportDroppedIcon(m_iconFolder, key, file))
            SaveIconAsPng(store->iconOf(records[i].id), file);
    }
}

void AppSyncPlugin_TAVO::exportIcons(const AppTuningRecord* records, int count)
{
    AppSyncStore* store = AppSyncStore::existing();
    if (store == nullptr)
        return;
    for (int i = 0; i < count; ++i) {
        const std::wstring key = RecordText(records[i].key);
        // The page loads "<display name>.png" whatever the source's format.
        const std::wstring file = BrandIconFilePath(m_iconFolder, RecordText(records[i].name), records[i].id);
        if (exportDroppedIcon(m_iconFolder, key, file))
            continue;
        HICON logo = nullptr;
        if (containsIgnoringCase(key, L"windowsapps") || containsIgnoringCase(key, L"wwahost"))
            logo = FindPackageLogo(key);
        SaveIconAsPng(logo != nullptr ? logo : store->iconOf(records[i].id), file);
        if (logo != nullptr)
            DestroyIcon(logo);
    }
}

} // namespace VMK
