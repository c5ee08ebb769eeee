#include "HotkeySwitch.h"

#include <ProductKey.h>
#include <RegistryKey.h>

#include <windows.h>

#include <vector>

namespace VMK {
namespace {

constexpr const wchar_t* kValueName = L"EnableHotkey";

} // namespace

bool ReadHotkeySwitch()
{
    const RegistryKey key = RegistryKey::open(HKEY_CURRENT_USER, kProductKey, KEY_QUERY_VALUE);
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!key.valid() || !key.queryValue(kValueName, type, data))
        return false;
    return type == REG_DWORD && data.size() == 1 && data[0] == 1;
}

SaveAnswer WriteHotkeySwitch(bool on)
{
    LSTATUS status = ERROR_SUCCESS;
    const RegistryKey key = RegistryKey::create(HKEY_CURRENT_USER, kProductKey, KEY_SET_VALUE, status);
    const BYTE value = on ? 1 : 0;
    if (key.valid())
        status = key.writeValue(kValueName, REG_DWORD, &value, 1);
    return SaveAnswer::of(status == ERROR_SUCCESS, static_cast<DWORD>(status));
}

} // namespace VMK
