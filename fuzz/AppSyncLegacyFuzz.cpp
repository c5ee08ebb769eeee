// The older application list "AppSync.xml" of a previous installation, as the machine's common
// application data may hold it: any bytes, taken by the application store when it finds no list
// of its own (only the installed "apptuning.cfg") and no colour modes for the display yet, as at
// the first start after an upgrade.
#include "FuzzMachine.h"

#include <AppSyncStore.h>

#include <sim/Disk.h>

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kFolder[] = L"C:\\Store\\";
constexpr wchar_t kLegacyFile[] = L"C:\\ProgramData\\Vellmark\\Solvane\\Appsync\\AppSync.xml";

// The store's folder as the installation leaves it: the installed list alone, empty.
void freshStoreFolder(sim::Disk& disk)
{
    WIN32_FIND_DATAW found{};
    const std::wstring pattern = std::wstring(kFolder) + L"*";
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
                DeleteFileW((std::wstring(kFolder) + found.cFileName).c_str());
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    disk.writeFile(std::wstring(kFolder) + L"apptuning.cfg", {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    sim::Disk& disk = fuzz::machine().component<sim::Disk>();
    static const bool folders =
        disk.createFolders(L"C:\\Store") && disk.createFolders(L"C:\\ProgramData\\Vellmark\\Solvane\\Appsync");
    (void)folders;
    freshStoreFolder(disk);
    disk.writeFile(kLegacyFile, std::vector<uint8_t>(data, data + size));
    VMK::AppSyncStore* store = VMK::AppSyncStore::instance();
    store->setFolder(kFolder);
    store->switchContext(L"JYT27Q (00000001)");
    store->load();
    store->getCount();
    VMK::AppSyncStore::destroy();
    return 0;
}
