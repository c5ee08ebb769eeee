#pragma once
// The tip window's text table and placement, apart from the window so both can be checked alone.
#include <windows.h>

#include <string>
#include <vector>

namespace VMK {

constexpr size_t kTipMaxLines = 10;
constexpr size_t kTipMaxLineLength = 299;

// Cuts at every "\n"; once none is left, at every "%0A" (a text that went through a URL
// encoding on its way). A non-empty remainder is the last line. At most kTipMaxLines lines of
// at most kTipMaxLineLength characters: longer texts are cut, never carried past the table.
std::vector<std::wstring> splitTipText(const std::wstring& text);

// Where a tip of `size` opens: 10 pixels right of and below the cursor, or left of / above it
// when the owner's window rectangle (when there is an owner) has too little room on that side.
POINT placeTip(POINT cursor, SIZE size, const RECT* owner);

} // namespace VMK
