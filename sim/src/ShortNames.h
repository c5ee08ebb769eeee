#pragma once
// The 8.3 short names of a folder's entries, as NTFS gives them where short-name creation is on
// (Windows' default for the system drive): a name that already fits the 8.3 form, in any case,
// has none; any other gets the first six of its valid characters, "~" and a number, and the
// first three of its extension, upper case ("Program Files" -> "PROGRA~1"). The numbers go up
// from 1 in the order the entries were made; the disk does not keep that order, so entries take
// them in the order of their names, which gives the system's folders the numbers they have on
// Windows ("Program Files", "Program Files (x86)", "ProgramData": PROGRA~1, ~2, ~3). Past ~4 a
// name keeps two characters and four hex digits of a hash of the whole name, as Windows does
// with a hash of its own.
#include <map>
#include <string>
#include <vector>

namespace sim {

// Whether the name fits the 8.3 form (one to eight characters, optionally a dot and one to three
// more, each a letter, digit or one of !#$%&'()-@^_`{}~), case aside.
bool fitsShortForm(const std::wstring& name);

// The short name of each of `names` (the entries of one folder) that needs one, by its name.
std::map<std::wstring, std::wstring> shortNamesOf(std::vector<std::wstring> names);

} // namespace sim
