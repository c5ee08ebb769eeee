/*
 * Finds the version text a page shows. The installer's stored value, read through the storage,
 * comes first; otherwise the product version is read from the running program's own file.
 */
#include "ProgramVersion.h"

#include "IStorage.h"

#include <windows.h>

#include <vector>

namespace VMK {
namespace {

std::wstring ownVersionBlockText()
{
    WCHAR program[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    // A length of MAX_PATH or more means the path was cut short, so no version is read from it.
    if (length == 0 || length >= MAX_PATH)
        return std::wstring();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program, &ignored);
    if (size == 0)
        return std::wstring();
    std::vector<BYTE> block(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedBytes = 0;
    if (!GetFileVersionInfoW(program, 0, size, block.data()) ||
        !VerQueryValueW(block.data(), L"\\", reinterpret_cast<LPVOID*>(&fixed), &fixedBytes) || !fixed ||
        fixedBytes < sizeof(VS_FIXEDFILEINFO))
        return std::wstring();
    return std::to_wstring(HIWORD(fixed->dwProductVersionMS)) + L"." + std::to_wstring(LOWORD(fixed->dwProductVersionMS)) +
           L"." + std::to_wstring(HIWORD(fixed->dwProductVersionLS)) + L"." +
           std::to_wstring(LOWORD(fixed->dwProductVersionLS));
}

} // namespace

std::wstring ProgramVersionText(IStorage* storage)
{
    std::wstring version;
    if (storage && storage->getString(IStorage::kMachineScope, L"Version", version) && !version.empty())
        return version;
    return ownVersionBlockText();
}

} // namespace VMK
