#pragma once
// The "display.setting" reply that the display page and the mode confirmation both read: the
// display's current mode and every mode it offers with its refresh rates.
#include <IDisplaySettings.h>

#include <windows.h>

#include <string>

namespace VMK {

// {"name":"display.setting","width":W,"height":H,"freq":F,"values":[{"width":..,"height":..,
// "freqs":["60",..]},..]}: the current mode as getMode gives it (zeros when it cannot), the
// modes in getModes' order, each one's rates ascending.
std::wstring DisplaySettingReply(IDisplaySettings& settings, DWORD display);

} // namespace VMK
