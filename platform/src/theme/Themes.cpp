// Visual styles: the machine's style knows the "WINDOW" class, whose parts are partly
// transparent as the machine's switch says.
#include <uxtheme.h>

#include "kernel/Kernel.h"

#include <sim/Appearance.h>
#include <sim/Text.h>

#include <string>

namespace {

class ThemeData : public win32::kernel::Object {};

// Whether a semicolon-separated class list names the "WINDOW" class.
bool namesWindowClass(LPCWSTR classList)
{
    const std::wstring list = classList;
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = std::min(list.find(L';', start), list.size());
        if (sim::equalsNoCase(std::wstring_view(list).substr(start, end - start), L"WINDOW"))
            return true;
        start = end + 1;
    }
    return false;
}

} // namespace

HTHEME WINAPI OpenThemeData(HWND window, LPCWSTR classList)
{
    if (!classList || (window && !IsWindow(window)) || !namesWindowClass(classList)) {
        SetLastError(static_cast<DWORD>(E_INVALIDARG));
        return nullptr;
    }
    return win32::kernel::addHandle(std::make_shared<ThemeData>());
}

HRESULT WINAPI CloseThemeData(HTHEME theme)
{
    if (!win32::kernel::objectAs<ThemeData>(theme))
        return E_HANDLE;
    win32::kernel::closeHandle(theme);
    return S_OK;
}

BOOL WINAPI IsThemeBackgroundPartiallyTransparent(HTHEME theme, int, int)
{
    if (!win32::kernel::objectAs<ThemeData>(theme))
        return FALSE;
    // Every part of the window frame is drawn alike in the machine's visual style.
    return sim::Machine::current().component<sim::Appearance>().themeFrameTransparent() ? TRUE : FALSE;
}
