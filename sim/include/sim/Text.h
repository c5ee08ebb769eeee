#pragma once
// Conversions between the machine's in-memory text (std::wstring) and the byte forms that
// cross files, the registry and description files. Invalid input is replaced with U+FFFD
// rather than dropped, so a bad byte never shortens or shifts the text around it.
#include <string>
#include <string_view>
#include <vector>
#include <cstdint>

namespace sim {

std::wstring fromUtf8(std::string_view utf8);
std::string toUtf8(std::wstring_view wide);

// UTF-16 little-endian, the layout Windows keeps on disk and in the registry.
std::wstring fromUtf16le(const uint8_t* bytes, size_t size);
std::vector<uint8_t> toUtf16le(std::wstring_view wide);

// Windows compares names (paths, classes, registry keys) case-insensitively.
std::wstring foldCase(std::wstring_view text);
bool equalsNoCase(std::wstring_view a, std::wstring_view b);

} // namespace sim
