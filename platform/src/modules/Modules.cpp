// The program's own image; loaded libraries come from the machine's module table.
#include <windows.h>

namespace {

// Where a 32-bit Windows program's image is traditionally based.
const HMODULE kProgramModule = reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x00400000));

} // namespace

HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName)
{
    if (!moduleName)
        return kProgramModule;
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}
