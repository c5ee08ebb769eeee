#pragma once
// The process's language library: the resource-only module of the user interface's language,
// loaded as data ("resource-<code>.dll"), and the module the user interface takes its texts
// from, which is that library or, without one, the program itself. Any thread.
#include <windows.h>

namespace VMK {

// The library kept; null when none is.
HMODULE GetLanguageLibrary();
// Keeps `library` (may be null) in place of the one kept before, which is freed.
void ReplaceLanguageLibrary(HMODULE library);
// The module of the user interface's texts; the program's own module until one is set.
HMODULE GetResourceModule();
void SetResourceModule(HMODULE module);

} // namespace VMK
