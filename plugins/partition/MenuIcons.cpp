/*
 * Builds picture paths in the installation's image folder, and loads icons from them.
 */
#include "MenuIcons.h"

#include <IExecute.h>
#include <IStorage.h>

namespace VMK {

std::wstring ImagePath(const wchar_t* fileName)
{
    std::wstring folder;
    // Without a storage-capable dispatcher the folder stays empty, so only the relative part and
    // the file name remain.
    if (auto* storage = dynamic_cast<IStorage*>(g_dispatcher)) {
        if (!storage->getString(IStorage::kMachineScope, L"AppPath", folder) || folder.empty())
            storage->getFolder(IStorage::kProgramFolder, folder);
    }
    return folder + L"\\ui\\common\\img\\" + fileName;
}

HICON LoadMenuIcon(const wchar_t* fileName)
{
    const std::wstring path = ImagePath(fileName);
    // Zero sizes with LR_DEFAULTSIZE take the system's default icon size.
    return static_cast<HICON>(
        LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
}

} // namespace VMK
