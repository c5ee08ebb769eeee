#pragma once
// The program's product started on the stand-in hidden window's thread, as the program's main
// thread runs it, with the displays plug-in's settings at hand: what the tests of a display-mode
// change and its confirmation stand on. The product stops when the object goes.
#include "displays/StandInHiddenWindow.h"

#include <IDisplay.h>
#include <IDisplaySettings.h>
#include <Product.h>
#include <ProductBuilders.h>

#include <windows.h>

#include <memory>
#include <string>
#include <tuple>

namespace test {

class ProductOnStandInMainThread {
public:
    using Mode = std::tuple<DWORD, DWORD, DWORD>;

    ProductOnStandInMainThread()
    {
        product_ = std::make_unique<VMK::Product>(&app_, nullptr, VMK::productBuilders());
        hidden.run([this] { product_->start(); });
        hidden.setProduct(product_.get());
        auto* plugin = product_->getPlugin(VMK::kDisplaysPluginId);
        settings = dynamic_cast<VMK::IDisplaySettings*>(plugin);
        auto* displays = dynamic_cast<VMK::IDisplay*>(plugin);
        VMK::DisplayInfo dell;
        if (displays && displays->getDisplayInfo(0, dell))
            adapter_ = dell.adapterName;
    }
    ~ProductOnStandInMainThread()
    {
        hidden.setProduct(nullptr);
        hidden.run([this] { product_->stop(); });
    }
    ProductOnStandInMainThread(const ProductOnStandInMainThread&) = delete;
    ProductOnStandInMainThread& operator=(const ProductOnStandInMainThread&) = delete;

    // The DELL's mode (width, height, refresh rate) as Windows reports it.
    Mode dellMode() const
    {
        DEVMODEW mode{};
        mode.dmSize = sizeof(mode);
        EnumDisplaySettingsW(adapter_.c_str(), ENUM_CURRENT_SETTINGS, &mode);
        return {mode.dmPelsWidth, mode.dmPelsHeight, mode.dmDisplayFrequency};
    }

    StandInHiddenWindow hidden;
    VMK::IDisplaySettings* settings = nullptr;

private:
    StandInApp app_{hidden.window()};
    std::unique_ptr<VMK::Product> product_;
    std::wstring adapter_;
};

} // namespace test
