#pragma once
// The description a program's version resource gives it, in the user's language where it can.
#include <windows.h>

#include <string>
#include <vector>

namespace VMK {

// One translation of a version resource with its description text.
struct TranslatedDescription {
    WORD language = 0;
    std::wstring text;
};

// Walks the translations in order: one of the user's exact language ends the walk, one of the
// same primary language is taken, any other is taken when none was yet or it is US English
// (1033); a later choice replaces an earlier one. Empty texts are passed over. Empty when none.
std::wstring ChooseDescription(const std::vector<TranslatedDescription>& translations, WORD userLanguage);

// The description of the file at `path` (at most 500 characters into `buffer`, which holds
// 500), else its lower-case file name. Always true.
bool GetFileDescription(const std::wstring& path, wchar_t* buffer);
void GetFileDescriptionName(const std::wstring& path, std::wstring& out);

} // namespace VMK
