// Virtual keys, scan codes and key names of the machine's keyboard layout.
#include <windows.h>

#include <sim/Keyboard.h>

#include <algorithm>
#include <cstring>

namespace {

sim::Keyboard& keyboard()
{
    return sim::Machine::current().component<sim::Keyboard>();
}

// Left and right Shift, Ctrl and Alt as the generic key.
UINT withoutSide(UINT virtualKey)
{
    switch (virtualKey) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
    default: return virtualKey;
    }
}

// The generic Shift, Ctrl and Alt as their left key.
UINT withSide(UINT virtualKey)
{
    switch (virtualKey) {
    case VK_SHIFT: return VK_LSHIFT;
    case VK_CONTROL: return VK_LCONTROL;
    case VK_MENU: return VK_LMENU;
    default: return virtualKey;
    }
}

} // namespace

UINT WINAPI MapVirtualKeyW(UINT code, UINT mapType)
{
    switch (mapType) {
    case MAPVK_VK_TO_VSC:
        return keyboard().scanCodeOf(code).value_or(0);
    case MAPVK_VK_TO_VSC_EX: {
        const auto scanCode = keyboard().scanCodeOf(code);
        if (!scanCode)
            return 0;
        return keyboard().isExtended(code) ? 0xE000u | *scanCode : *scanCode;
    }
    case MAPVK_VSC_TO_VK:
        return code > 0xFF ? 0 : withoutSide(keyboard().virtualKeyOf(static_cast<uint8_t>(code), false).value_or(0));
    case MAPVK_VSC_TO_VK_EX: {
        const bool extended = (code & 0xFF00) == 0xE000;
        if ((code & 0xFF00) != 0 && !extended)
            return 0;
        return withSide(keyboard().virtualKeyOf(static_cast<uint8_t>(code & 0xFF), extended).value_or(0));
    }
    case MAPVK_VK_TO_CHAR:
        return keyboard().characterOf(code);
    default:
        return 0;
    }
}

int WINAPI GetKeyNameTextW(LONG lParam, LPWSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    const auto scanCode = static_cast<uint8_t>((static_cast<ULONG>(lParam) >> 16) & 0xFF);
    const bool extended = (lParam & (1L << 24)) != 0;
    const bool eitherSide = (lParam & (1L << 25)) != 0;
    std::wstring name = keyboard().keyName(scanCode, extended);
    if (eitherSide) {
        // "Right Shift" is then named as Shift, "Right Ctrl" as Ctrl.
        if (const auto key = keyboard().virtualKeyOf(scanCode, extended)) {
            const UINT generic = withoutSide(*key);
            if (generic != *key)
                name = keyboard().keyName(keyboard().scanCodeOf(generic).value_or(scanCode), false);
        }
    }
    const size_t copied = std::min(name.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, name.data(), copied * sizeof(WCHAR));
    buffer[copied] = L'\0';
    return static_cast<int>(copied);
}
