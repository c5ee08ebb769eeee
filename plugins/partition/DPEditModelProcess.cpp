// The process's one editor model, built on first use by whichever caller needs it first (the
// editor window, its painting, the edit-start and save steps, the zone tables of a custom
// layout) and kept until the process ends.
#include "DPEditModel.h"

#include "IDesktopPartition.h"

#include <IDisplay.h>
#include <IExecute.h>
#include <IPlugin.h>
#include <IProduct.h>
#include <IStorage.h>

#include <mutex>

namespace VMK {

namespace {

IProduct* processProduct()
{
    return dynamic_cast<IProduct*>(g_dispatcher);
}

template <class Interface>
Interface* processPlugin(int id)
{
    IProduct* product = processProduct();
    return product != nullptr ? dynamic_cast<Interface*>(product->getPlugin(id)) : nullptr;
}

} // namespace

DPEditModel& DPEditModel::process()
{
    static DPEditModel model(processPlugin<IDisplay>(kDisplaysPluginId),
                             processPlugin<IDesktopPartition>(kPartitionPluginId),
                             dynamic_cast<IStorage*>(processProduct()));
    static std::once_flag loaded;
    std::call_once(loaded, [] { model.load(); });
    return model;
}

} // namespace VMK
