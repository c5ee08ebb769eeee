// The process's one editor model, built on first use by whichever caller needs it first (the
// editor window, its painting, the edit-start and save steps, the zone tables of a custom
// layout) from the process's current product, and built again when another product (another
// set of plug-ins) has taken its place.
#include "DPEditModel.h"

#include "IDesktopPartition.h"
#include "PartitionAccess.h"

#include <IDisplay.h>
#include <IExecute.h>
#include <IPlugin.h>
#include <IProduct.h>
#include <IStorage.h>

#include <memory>
#include <mutex>
#include <vector>

namespace VMK {
namespace {

// The plug-ins a model was built with.
struct ModelSources {
    IDisplay* displays;
    IDesktopPartition* partition;
    IStorage* storage;
    bool operator==(const ModelSources&) const = default;
};

} // namespace

DPEditModel& DPEditModel::process()
{
    static std::mutex mutex;
    static ModelSources built{};
    // Every model made stays allocated: a caller of an earlier product may still hold one.
    static std::vector<std::unique_ptr<DPEditModel>> models;
    const ModelSources now{processPlugin<IDisplay>(kDisplaysPluginId),
                           processPlugin<IDesktopPartition>(kPartitionPluginId), dynamic_cast<IStorage*>(g_dispatcher)};
    std::lock_guard<std::mutex> lock(mutex);
    if (models.empty() || !(now == built)) {
        models.push_back(std::make_unique<DPEditModel>(now.displays, now.partition, now.storage));
        models.back()->load();
        built = now;
    }
    return *models.back();
}

} // namespace VMK
