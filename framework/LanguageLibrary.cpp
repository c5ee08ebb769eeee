#include "LanguageLibrary.h"

#include <atomic>

namespace VMK {

namespace {

std::atomic<HMODULE> g_languageLibrary{nullptr};
std::atomic<HMODULE> g_resourceModule{nullptr};

} // namespace

HMODULE GetLanguageLibrary()
{
    return g_languageLibrary.load();
}

void ReplaceLanguageLibrary(HMODULE library)
{
    const HMODULE previous = g_languageLibrary.exchange(library);
    if (previous != nullptr && previous != library && !FreeLibrary(previous))
        OutputDebugStringW(L"VMK: the previous language library could not be freed\n");
}

HMODULE GetResourceModule()
{
    const HMODULE module = g_resourceModule.load();
    return module != nullptr ? module : GetModuleHandleW(nullptr);
}

void SetResourceModule(HMODULE module)
{
    g_resourceModule.store(module);
}

} // namespace VMK
