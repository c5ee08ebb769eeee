/*
 * Classifies monitor records by substring tests on their manufacturer and monitor name; the
 * commercial test also records each sighting in the user's product key. Matches are case-sensitive
 * and may fall anywhere in the text.
 */
#include "BrandDisplays.h"

#include "DebugPrint.h"
#include "ProductKey.h"
#include "RegistryKey.h"

#include <windows.h>

#include <algorithm>
#include <string>

namespace VMK {
namespace {

bool contains(const std::wstring& text, const wchar_t* part)
{
    return text.find(part) != std::wstring::npos;
}

bool isMakersMonitor(const DisplayInfo& display)
{
    return contains(display.manufacturer, L"KWZ");
}

void rememberCommercialDisplay()
{
    const DWORD seen = 1;
    // create opens or makes the product key for writing; a failure is only logged, so
    // DetectCommercialDisplay still returns true.
    const RegistryKey key = RegistryKey::create(HKEY_CURRENT_USER, kProductKey, KEY_SET_VALUE);
    if (!key.valid() || !key.setValue(L"CommericalConnected", REG_DWORD, reinterpret_cast<const BYTE*>(&seen),
                                      sizeof seen))
        DebugPrint(L"[DetectCommercialDisplay] cannot store CommericalConnected.\n");
}

} // namespace

bool IsBrandDisplay(const DisplayInfo& display)
{
    return contains(display.manufacturer, L"TAVO") || isMakersMonitor(display);
}

int CountBrandDisplays(const std::list<DisplayInfo>& activeDisplays)
{
    // Each record is tested once, so a monitor that matches both brand tests still counts one.
    return static_cast<int>(std::count_if(activeDisplays.begin(), activeDisplays.end(), IsBrandDisplay));
}

bool DetectCommercialDisplay(const DisplayInfo& display)
{
    // Both conditions need a "KWZ" manufacturer; "QXM" or "QVR" may sit anywhere in the name, e.g.
    // "XQVR27" counts.
    const bool commercial =
        isMakersMonitor(display) && (contains(display.monitorName, L"QXM") || contains(display.monitorName, L"QVR"));
    if (commercial)
        rememberCommercialDisplay();
    return commercial;
}

bool IsJYT71Display(const DisplayInfo& display)
{
    // Any capital "M" anywhere in the name rejects it, so "JYT71M" and "MJYT71" both fail.
    return isMakersMonitor(display) && contains(display.monitorName, L"JYT71") && !contains(display.monitorName, L"M");
}

} // namespace VMK
