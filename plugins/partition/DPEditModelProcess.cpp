// The process's one editor model, built on first use by whichever caller needs it first (the
// editor window, its painting, the edit-start and save steps, the zone tables of a custom
// layout) and kept until the process ends.
#include "DPEditModel.h"

#include "IDesktopPartition.h"
#include "PartitionAccess.h"

#include <IDisplay.h>
#include <IExecute.h>
#include <IPlugin.h>
#include <IProduct.h>
#include <IStorage.h>

#include <mutex>

namespace VMK {

DPEditModel& DPEditModel::process()
{
    static DPEditModel model(processPlugin<IDisplay>(kDisplaysPluginId),
                             processPlugin<IDesktopPartition>(kPartitionPluginId),
                             dynamic_cast<IStorage*>(g_dispatcher));
    static std::once_flag loaded;
    std::call_once(loaded, [] { model.load(); });
    return model;
}

} // namespace VMK
