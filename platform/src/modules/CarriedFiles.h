#pragma once
// Files that a Linux build of a program carries in its executable, as the program's
// installation keeps them beside it on Windows: the program's own file (its resources) and its
// resource libraries. When the machine boots, the program's folder on its disk receives them
// (ModuleTable), so the program finds its icons, texts and version block where Windows has them.
#include <cstddef>

namespace win32::modules {

struct CarriedFile {
    const wchar_t* name;        // file name in the program's folder; empty for the program's own file
    const unsigned char* bytes; // the file in the machine's module format
    std::size_t size;
};

} // namespace win32::modules

// Defined by the build of a program that carries files; a program without them leaves it out.
extern "C" const win32::modules::CarriedFile* monovue_carried_files(std::size_t* count) __attribute__((weak));
