#pragma once
// Writes the C++ source through which a Linux build of a program carries its module files
// (the platform's CarriedFiles.h says what it defines and what becomes of them).
#include <string>
#include <vector>

namespace resources {

struct CarriedModule {
    std::wstring name;          // file name in the program's folder; empty for the program's own file
    std::vector<uint8_t> bytes; // the module in the machine's format
};

std::string carriedFilesSource(const std::vector<CarriedModule>& modules);

} // namespace resources
