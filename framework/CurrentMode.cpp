/*
 * Reads the user's last colour mode from the product key and accepts only a four-byte REG_DWORD.
 */
#include "CurrentMode.h"

#include "ProductKey.h"
#include "RegistryKey.h"

#include <cstring>

namespace VMK {

DWORD ReadCurrentMode()
{
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
    // A missing key or value, another type or another size each give 0, the same as a stored 0.
    if (!RegistryKey::open(HKEY_CURRENT_USER, kProductKey, KEY_READ).queryValue(L"CurrentMode", type, data) ||
        type != REG_DWORD || data.size() != sizeof(DWORD)) {
        return 0;
    }
    DWORD mode = 0;
    std::memcpy(&mode, data.data(), sizeof(mode));
    return mode;
}

} // namespace VMK
