#pragma once
// A product with the displays plug-in alone, keeping its settings in the program's key: what the
// probe and the plug-ins' tests run the plug-in in, without the program's other plug-ins.
#include <ProductBase.h>

#include <string>

namespace VMK {

class DisplaysOnlyProduct : public ProductBase {
public:
    // `app` may be null: no tray window, no balloons.
    explicit DisplaysOnlyProduct(IApp* app = nullptr);

    IPlugin* getPlugin(int id) override;
    bool start() override;
    void stop() override;
    std::wstring getRegistryPath() override;
};

} // namespace VMK
