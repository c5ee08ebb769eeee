#include "PresetPluginTavo.h"

#include <IDdc.h>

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

// The generic codes, less those the monitor does not list: the brand's monitors answer only what
// their capabilities name, and every read of another code would wait for a monitor that never
// answers it.
bool PresetPluginTavo::getPresetCodes(int display, std::list<int>& codes)
{
    PresetPlugin::getPresetCodes(display, codes);
    std::list<int> values;
    codes.remove_if([&](int code) { return ddc() == nullptr || !ddc()->getVcpValues(display, code, values); });
    return true;
}

} // namespace VMK
