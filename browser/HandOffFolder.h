#pragma once
// Where the Windows program leaves its hand-off files: a folder of its own in the user's local
// application data ("Vellmark\TAVO Monovue\Pages"), whose access list grants the user alone,
// inherits nothing from the folders above and is set again at every use (whatever made the
// folder before). Each file is made new, under a random name, with the same list. The
// program's other data folders keep what they inherit.
#include <optional>
#include <string>

namespace browser {

// The folder, made or secured again; nullopt when it cannot be (logged).
std::optional<std::wstring> HandOffFolder();
// Writes a new hand-off file for the page at `address`; its full path, or nullopt (logged).
std::optional<std::wstring> WriteHandOffFile(const std::string& address);
// Deletes a hand-off file written before.
void RemoveHandOffFile(const std::wstring& path);

} // namespace browser
