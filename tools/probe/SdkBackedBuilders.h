// The product's builders with every display on the display SDK's back end from the start, as the
// switch a failing monitor makes leaves them: what `--sdk-backend` runs, and what tests run to
// reach monitors through that back end without first failing one.
#pragma once

#include <DdcPlugin_Tavo.h>
#include <Product.h>

namespace VMK {

class SdkBackedDdcPlugin : public DdcPlugin_Tavo {
public:
    using DdcPlugin_Tavo::DdcPlugin_Tavo;

    // The displays plug-in, which the SDK back end binds to, is built before this one.
    void init() override
    {
        useNativeDriver();
        DdcPlugin_Tavo::init();
    }
};

inline ProductBuilders productBuildersOnTheSdk(bool sdkBackEnd)
{
    ProductBuilders builders = productBuilders();
    if (sdkBackEnd)
        builders.plugins[kDdcPluginId] = pluginBuilderOf<SdkBackedDdcPlugin>();
    return builders;
}

} // namespace VMK
