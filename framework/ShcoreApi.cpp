#include "ShcoreApi.h"

#include <atomic>

namespace VMK {
namespace {

std::atomic<GetDpiForMonitorFunction> getDpiForMonitor{nullptr};

} // namespace

void LoadShcoreApi()
{
    getDpiForMonitor = nullptr;
    // Kept loaded for the life of the process: the pointer leads into it. The process's DPI
    // awareness is declared at start-up, not here.
    const HMODULE library = LoadLibraryW(L"Shcore.dll");
    if (library)
        getDpiForMonitor = reinterpret_cast<GetDpiForMonitorFunction>(
            reinterpret_cast<void*>(GetProcAddress(library, "GetDpiForMonitor")));
}

GetDpiForMonitorFunction ShcoreGetDpiForMonitor()
{
    return getDpiForMonitor;
}

} // namespace VMK
