// The icons of the listed applications for the pages. All icon work runs on the plug-in's
// thread.
#include "AppSyncPlugin.h"

#include "AppSyncStore.h"

#include <VMKJobBase.h>
#include <IVMKThread.h>

#include <vector>

namespace VMK {
namespace {

// Destroys the icons of a drop once the job that took them over has run.
class DroppedIconsJob : public VMKJobBase {
public:
    explicit DroppedIconsJob(std::map<std::wstring, HICON> icons) : VMKJobBase(0), m_icons(std::move(icons)) {}
    WorkResult run(WorkOperation*) override
    {
        for (const auto& [name, icon] : m_icons) {
            if (icon != nullptr)
                DestroyIcon(icon);
        }
        return WorkResult::of<bool>(true);
    }

private:
    std::map<std::wstring, HICON> m_icons;
};

} // namespace

bool AppSyncPlugin::saveIcons(const std::map<std::wstring, HICON>& icons)
{
    // The page empties its map right after this call: the job owns the icons from now on, and
    // runs before the export of the same drop on the same queue.
    postJob(std::make_shared<DroppedIconsJob>(icons), IVMKThread::kPostPriority);
    return true;
}

void AppSyncPlugin::saveAllIcons()
{
    AppSyncStore* store = AppSyncStore::existing();
    if (store == nullptr)
        return;
    int count = store->getCount();
    std::vector<AppTuningRecord> records(static_cast<size_t>(count));
    store->getRecords(records.data(), count);
    exportIcons(records.data(), count);
}

// TODO(issue 56): write the icon files once the platform's GDI+ encodes images.
void AppSyncPlugin::exportIcons(const AppTuningRecord*, int) {}

} // namespace VMK
