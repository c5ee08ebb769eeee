#include "Utf16Le.h"

#include <type_traits>

namespace VMK {
namespace {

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
        const auto code = static_cast<unsigned>(static_cast<std::make_unsigned_t<wchar_t>>(character));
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

} // namespace VMK
