#pragma once
// The process's language library: the resource-only module of the user interface's language,
// loaded as data ("resource-<code>.dll"), and the module the user interface takes its texts
// from, which is that library or, without one, the program itself. Any thread.
//
// The library can be replaced while other threads look texts up in it (a language change while
// a menu or a balloon text is being built): a lookup holds the module for as long as it reads
// from it, and a replaced library is freed only once the last hold on it has ended.
#include <windows.h>

#include <memory>
#include <string>

namespace VMK {

class LoadedLanguageLibrary;

// One lookup's hold on the resource module. Texts read through module() (LoadStringW hands out
// pointers into the module) stay valid while the hold lives; copy them before it ends.
class ResourceModuleHold {
public:
    ResourceModuleHold();
    // The language library, else the program's own module.
    HMODULE module() const noexcept;

private:
    std::shared_ptr<const LoadedLanguageLibrary> m_library; // null: the program's own module
};

// The language library kept; null when none is. A bare handle: only for asking whether one is.
HMODULE GetLanguageLibrary();
// Puts `library` (may be null: the program's own texts) in place of the one kept before, which
// is freed once no hold on it remains. The library passed belongs to this function from now on.
void ReplaceLanguageLibrary(HMODULE library);
// Puts the library of the language `code` ("resource-<code>.dll" of the program's folder) in
// place; without that file, the program's own texts serve.
void LoadLanguageLibrary(const std::wstring& code);

} // namespace VMK
