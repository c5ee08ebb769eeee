/*
 * Builds the displays part of the support address: four numbered fields per display and a final
 * count, added through a UrlQuery capped at 1023 characters. Each display's current resolution
 * comes from a new device context on its adapter name.
 */
#include "DisplayQuery.h"

#include "UrlQuery.h"

#include <windows.h>

namespace VMK {
namespace {

// Width, height and colour depth of the display's source, 0 each when there is no context.
std::wstring currentResolution(const DisplayInfo& display)
{
    int width = 0, height = 0, bits = 0;
    // Monitors that share an adapter share its context, so clones report the same resolution; a
    // failed CreateDC gives "0x0x0".
    const HDC dc = CreateDCW(L"DISPLAY", display.adapterName.c_str(), nullptr, nullptr);
    if (dc) {
        width = GetDeviceCaps(dc, HORZRES);
        height = GetDeviceCaps(dc, VERTRES);
        bits = GetDeviceCaps(dc, BITSPIXEL);
        DeleteDC(dc);
    }
    WCHAR text[48];
    swprintf_s(text, 48, L"%dx%dx%d", width, height, bits);
    return text;
}

std::wstring nativeTiming(const DisplayInfo& display)
{
    WCHAR text[48];
    // %2u pads a one-digit rate with a space: 1920, 1080 and 60 give "1920x1080 60Hz", and a rate
    // of 5 gives "1920x1080  5Hz".
    swprintf_s(text, 48, L"%ux%u %2uHz", static_cast<unsigned>(display.nativeWidth),
               static_cast<unsigned>(display.nativeHeight), static_cast<unsigned>(display.nativeRefreshRate));
    return text;
}

} // namespace

std::wstring BuildDisplayQuery(const std::list<DisplayInfo>& activeDisplays)
{
    UrlQuery query(kDisplayQueryMaxLength);
    int index = 0;
    for (const DisplayInfo& display : activeDisplays) {
        const std::wstring number = std::to_wstring(index++);
        query.add(L"&MFG" + number + L"=", display.manufacturer);
        query.add(L"&PNP" + number + L"=", display.modelId);
        query.add(L"&TIMING" + number + L"=", nativeTiming(display));
        query.add(L"&RES" + number + L"=", currentResolution(display));
    }
    // With two displays, the fields are numbered 0 and 1 and COUNT is 2. COUNT is added last, so a
    // cap reached earlier can leave it out.
    query.add(L"&COUNT=", std::to_wstring(activeDisplays.size()));
    return query.text();
}

} // namespace VMK
