#pragma once
// A product with the displays plug-in alone, keeping its settings in the program's key: what the
// probe and the plug-ins' tests run the plug-in in, without the program's other plug-ins.
#include <PluginBuilder.h>
#include <ProductBase.h>

#include <string>

namespace VMK {

class DisplaysOnlyProduct : public ProductBase {
public:
    // `app` may be null: no tray window, no balloons. `displaysBuilder` makes the displays
    // plug-in; empty: the base DisplaysManager.
    explicit DisplaysOnlyProduct(IApp* app = nullptr, PluginFactoryMaker displaysBuilder = {});

    IPlugin* getPlugin(int id) override;
    bool start() override;
    void stop() override;
    std::wstring getRegistryPath() override;
};

} // namespace VMK
