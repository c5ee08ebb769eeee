#pragma once
// Text as a JSON string literal: the one quoting rule every text sent to the pages follows, so
// that names from monitors, window titles or files holding quotes, backslashes or control
// characters still make JSON a parser accepts (and cannot end a page's script element).
#include <string>

namespace VMK {

// The text as a JSON string literal, quotes included.
std::wstring JsonQuote(const std::wstring& text);

} // namespace VMK
