#include "InstalledPages.h"

#include "presenter/CurrentProduct.h"

#include <windows.h>

namespace VMK {

std::wstring InstalledPageFolder()
{
    std::wstring folder;
    IStorage* storage = currentStorage();
    if (!storage || !storage->getString(IStorage::kMachineScope, L"AppPath", folder) || folder.empty()) {
        wchar_t program[MAX_PATH] = {};
        const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
        folder.assign(program, length);
        folder = folder.substr(0, folder.find_last_of(L'\\'));
    }
    while (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    return folder + L"\\ui";
}

} // namespace VMK
