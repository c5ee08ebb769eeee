/*
 * Reads one user switch of the product key and treats any failed read as on.
 */
#include "ProductKey.h"

#include <windows.h>

namespace VMK {

bool ProductSwitchOn(const wchar_t* name)
{
    DWORD value = 1;
    DWORD size = sizeof(value);
    const LSTATUS status = RegGetValueW(HKEY_CURRENT_USER, kProductKey, name, RRF_RT_REG_DWORD, nullptr, &value, &size);
    return status != ERROR_SUCCESS || value != 0;
}

} // namespace VMK
