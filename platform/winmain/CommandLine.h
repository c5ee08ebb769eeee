#pragma once
// Joins host arguments into one Windows command line, quoting where Windows would need it.
#include <string>

namespace win32 {

std::wstring joinCommandLine(int argc, char** argv, int first);

} // namespace win32
