#include "Utf16Le.h"

#include <type_traits>

namespace VMK {
namespace {

bool isHighSurrogate(unsigned code)
{
    return code >= 0xD800 && code <= 0xDBFF;
}

bool isLowSurrogate(unsigned code)
{
    return code >= 0xDC00 && code <= 0xDFFF;
}

unsigned codeOf(wchar_t character)
{
    return static_cast<unsigned>(static_cast<std::make_unsigned_t<wchar_t>>(character));
}

void appendUnit(std::string& bytes, unsigned unit)
{
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>((unit >> 8) & 0xFF));
}

} // namespace

std::string EncodeUtf16Le(std::wstring_view text)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (const wchar_t character : text) {
        // Where wchar_t is already UTF-16 a surrogate passes through as it is; where it holds
        // whole code points, those above the basic plane are split into a pair.
        const unsigned code = codeOf(character);
        if (code > 0xFFFF && code <= 0x10FFFF) {
            const unsigned offset = code - 0x10000;
            appendUnit(bytes, 0xD800 | (offset >> 10));
            appendUnit(bytes, 0xDC00 | (offset & 0x3FF));
        } else if (code > 0x10FFFF) {
            appendUnit(bytes, 0xFFFD);
        } else {
            appendUnit(bytes, code);
        }
    }
    return bytes;
}

std::wstring CutToUtf16Units(std::wstring_view text, size_t units)
{
    size_t kept = 0;
    size_t used = 0;
    while (kept < text.size()) {
        const unsigned code = codeOf(text[kept]);
        size_t characterLength = 1; // wchar_t elements of this character
        size_t characterUnits = code > 0xFFFF && code <= 0x10FFFF ? 2 : 1;
        if (isHighSurrogate(code) && kept + 1 < text.size() && isLowSurrogate(codeOf(text[kept + 1]))) {
            characterLength = 2;
            characterUnits = 2;
        }
        if (used + characterUnits > units)
            break;
        used += characterUnits;
        kept += characterLength;
    }
    return std::wstring(text.substr(0, kept));
}

} // namespace VMK
