#include "PresetPluginTavo.h"

namespace VMK {

bool PresetPluginTavo::getName(std::wstring& name)
{
    name = L"PresetPluginTavo";
    return true;
}

void PresetPluginTavo::init()
{
    PresetPlugin::init();
    attach(this, ddc());
}

bool PresetPluginTavo::getPresetCodes(int, std::list<int>& codes)
{
    codes.clear();
    return true;
}

} // namespace VMK
