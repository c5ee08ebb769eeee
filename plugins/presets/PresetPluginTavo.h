#pragma once
// The brand's presets plug-in, the one the program builds for id 5. Its presets come from
// imports and from the colour-mode settings, never from reading the monitor: a preset saved here
// holds only its name.
#include "PresetPlugin.h"

namespace VMK {

class PresetPluginTavo : public PresetPlugin {
public:
    explicit PresetPluginTavo(IProduct* product) : PresetPlugin(product) {}

    // "PresetPluginTavo".
    bool getName(std::wstring& name) override;
    // No codes: a save stores the name without pairs.
    bool getPresetCodes(int display, std::list<int>& codes) override;
};

} // namespace VMK
