#include "StoredWindowHandle.h"

#include <DebugPrint.h>
#include <ProductKey.h>
#include <RegistryKey.h>

#include <cstdint>

namespace VMK {
namespace {

constexpr const wchar_t* kValueName = L"HWND";

bool write(DWORD value)
{
    const RegistryKey key = RegistryKey::create(HKEY_CURRENT_USER, kProductKey, KEY_SET_VALUE);
    if (key.valid() && key.setValue(kValueName, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)))
        return true;
    DebugPrint(L"[StoredWindowHandle] HWND not written\n");
    return false;
}

} // namespace

bool StoredWindowHandle::store(HWND window)
{
    return write(static_cast<DWORD>(reinterpret_cast<uintptr_t>(window)));
}

bool StoredWindowHandle::clear()
{
    return write(0);
}

HWND StoredWindowHandle::read()
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, kProductKey, kValueName, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return nullptr;
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
}

} // namespace VMK
