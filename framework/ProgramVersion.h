#pragma once
// The program's version as the pages show it: the installer's "Version" of the product key in
// the machine hive, else the version block of the program's own file ("1.0.0.1"), so that a
// program run without the installer still says which version it is. Empty only when neither
// can be read.
#include <string>

namespace VMK {

class IStorage;

std::wstring ProgramVersionText(IStorage* storage);

} // namespace VMK
