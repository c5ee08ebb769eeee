// The feature hotkeys' members of the brand's "display" view model.
#include "DisplayVM_Tavo.h"

namespace VMK {

bool DisplayVM_Tavo::getHotkeyData(const std::wstring&, std::wstring&, bool& answer)
{
    answer = false;
    return false;
}

bool DisplayVM_Tavo::setHotkeyData(const std::wstring&, const std::wstring&, bool& answer)
{
    answer = false;
    return false;
}

bool DisplayVM_Tavo::callHotkey(const std::wstring&, const std::wstring&, std::wstring&, bool& answer)
{
    answer = false;
    return false;
}

} // namespace VMK
