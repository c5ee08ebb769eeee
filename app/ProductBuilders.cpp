#include "ProductBuilders.h"

#include "ContextMenu_Tavo.h"

#include <AppSyncPlugin_TAVO.h>
#include <DPPlugin_TAVO.h>
#include <DdcPlugin_Tavo.h>
#include <DisplaysManager_Tavo.h>
#include <GDI_Plugin.h>
#include <PivotPlugin_TAVO.h>
#include <PreferencePlugin.h>
#include <PresetPluginTavo.h>
#include <ServicePlugin.h>
#include <SystemUitilitesPlugin.h>

namespace VMK {

ProductBuilders productBuilders()
{
    ProductBuilders builders;
    builders.baseDisplays = pluginBuilderOf<DisplaysManager_Tavo>();
    builders.plugins[kAppSyncPluginId] = pluginBuilderOf<AppSyncPlugin_TAVO>();
    builders.plugins[kPartitionPluginId] = pluginBuilderOf<DPPlugin_TAVO>();
    builders.plugins[kDdcPluginId] = pluginBuilderOf<DdcPlugin_Tavo>();
    builders.plugins[kPivotPluginId] = pluginBuilderOf<PivotPlugin_TAVO>();
    builders.plugins[kGammaPluginId] = pluginBuilderOf<GDI_Plugin>();
    builders.plugins[kPresetPluginId] = pluginBuilderOf<PresetPluginTavo>();
    builders.plugins[kContextMenuPluginId] = pluginBuilderOf<ContextMenu_Tavo>();
    builders.plugins[kServicePluginId] = pluginBuilderOf<ServicePlugin>();
    builders.plugins[kPreferencePluginId] = pluginBuilderOf<PreferencePlugin>();
    builders.plugins[kSystemUtilitiesPluginId] = pluginBuilderOf<SystemUitilitesPlugin>();
    return builders;
}

} // namespace VMK
