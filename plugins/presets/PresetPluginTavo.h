#pragma once
// The brand's presets plug-in, the one the program builds for id 5. It carries the colour-mode
// settings (Playtone), whose jobs share its thread.
#include "Playtone.h"
#include "PresetPlugin.h"

namespace VMK {

class PresetPluginTavo : public PresetPlugin, public Playtone {
public:
    explicit PresetPluginTavo(IProduct* product) : PresetPlugin(product), Playtone(product) {}

    // "PresetPluginTavo".
    bool getName(std::wstring& name) override;
    // Starts the plug-in, then hands the colour-mode settings its thread and the DDC/CI plug-in.
    void init() override;
    // The generic codes the display's capabilities list, in their order.
    bool getPresetCodes(int display, std::list<int>& codes) override;
};

} // namespace VMK
