#pragma once
// UTF-8 at the boundary of libraries that take 8-bit text (the XML library in its char mode).
#include <string>

namespace VMK {

// Invalid UTF-16 (a lone surrogate) becomes U+FFFD.
std::string toUtf8(const std::wstring& text);
// Invalid UTF-8 becomes U+FFFD.
std::wstring fromUtf8(const std::string& text);
// Whether the bytes are UTF-8 as the standard allows it: no stray or missing continuation
// bytes, no overlong forms, no surrogates, nothing above U+10FFFF.
bool isWellFormedUtf8(const char* bytes, size_t size);

} // namespace VMK
