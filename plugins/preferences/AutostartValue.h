#pragma once
// The program's value "TAVO Monovue" under the machine's Run key, which starts it hidden at
// sign-in ("startup_folder"). Writing it needs administrator rights.
#include <string>

namespace VMK {

namespace AutostartValue {

// The value's text: the program's file in quotes (its folder holds blanks), then the argument.
std::wstring commandFor(const std::wstring& programFolder);
// Creates or replaces the value; false when the key could not be opened or written.
bool write(const std::wstring& programFolder);
// Deletes the value; false when the key could not be opened or the value not deleted.
bool remove();
// Whether the value exists, whoever wrote it.
bool exists();

} // namespace AutostartValue

} // namespace VMK
