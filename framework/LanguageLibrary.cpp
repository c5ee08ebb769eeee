#include "LanguageLibrary.h"

#include "DebugPrint.h"
#include "PathComponent.h"
#include "SettingsStorage.h"

#include <mutex>
#include <utility>

namespace VMK {

// Frees its library when the last owner (the process's slot or a hold) lets it go.
class LoadedLanguageLibrary {
public:
    explicit LoadedLanguageLibrary(HMODULE library) : m_library(library) {}
    ~LoadedLanguageLibrary()
    {
        if (!FreeLibrary(m_library))
            OutputDebugStringW(L"VMK: a replaced language library could not be freed\n");
    }
    LoadedLanguageLibrary(const LoadedLanguageLibrary&) = delete;
    LoadedLanguageLibrary& operator=(const LoadedLanguageLibrary&) = delete;

    HMODULE module() const noexcept { return m_library; }

private:
    HMODULE m_library;
};

namespace {

std::mutex g_libraryLock;

// Guarded by g_libraryLock. Never destroyed: a library still kept when the process ends goes
// with the process, not through a static destructor that may run after the system's own.
std::shared_ptr<const LoadedLanguageLibrary>& keptLibrary()
{
    static auto* library = new std::shared_ptr<const LoadedLanguageLibrary>();
    return *library;
}

std::shared_ptr<const LoadedLanguageLibrary> currentLibrary()
{
    std::lock_guard guard(g_libraryLock);
    return keptLibrary();
}

} // namespace

ResourceModuleHold::ResourceModuleHold() : m_library(currentLibrary()) {}

HMODULE ResourceModuleHold::module() const noexcept
{
    return m_library ? m_library->module() : GetModuleHandleW(nullptr);
}

HMODULE GetLanguageLibrary()
{
    const auto library = currentLibrary();
    return library ? library->module() : nullptr;
}

void ReplaceLanguageLibrary(HMODULE library)
{
    std::shared_ptr<const LoadedLanguageLibrary> replacement;
    if (library != nullptr)
        replacement = std::make_shared<const LoadedLanguageLibrary>(library);
    std::shared_ptr<const LoadedLanguageLibrary> previous;
    {
        std::lock_guard guard(g_libraryLock);
        previous = std::exchange(keptLibrary(), std::move(replacement));
    }
    // `previous` goes here, outside the lock: freed now unless a lookup still holds it, else
    // by that lookup's end.
}

void LoadLanguageLibrary(const std::wstring& code)
{
    // The code may come from the user's registry: it only picks a file of the program's folder.
    const std::wstring path = programFolder() + L"\\resource-" + safePathComponent(code) + L".dll";
    HMODULE library = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (library == nullptr)
        DebugPrint(L"[LanguageLibrary] no language library \"%s\": %lu\n", path.c_str(), GetLastError());
    // In place before the old one goes, which lookups still reading it keep until they end.
    ReplaceLanguageLibrary(library);
}

} // namespace VMK
