#pragma once
// The brand's presets plug-in, the one the program builds for id 5. It carries the colour-mode
// settings (Playtone), whose jobs share its thread. Its presets come from imports and from the
// colour-mode settings, never from reading the monitor: a preset saved here holds only its name.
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
    // No codes: a save stores the name without pairs.
    bool getPresetCodes(int display, std::list<int>& codes) override;
};

} // namespace VMK
