/*
 * Builds the literal in one pass: an opening quote, then each character either escaped by the
 * switch or copied, then a closing quote. For example, a"b becomes "a\"b".
 */
#include "JsonQuote.h"

#include <cwchar>

namespace VMK {

std::wstring JsonQuote(const std::wstring& text)
{
    std::wstring quoted;
    // Room for the unescaped text and its two quotes; each escape makes the result longer than
    // this.
    quoted.reserve(text.size() + 2);
    quoted += L'"';
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        switch (c) {
        case L'"':
            quoted += L"\\\"";
            break;
        case L'\\':
            quoted += L"\\\\";
            break;
        case L'\b':
            quoted += L"\\b";
            break;
        case L'\f':
            quoted += L"\\f";
            break;
        case L'\n':
            quoted += L"\\n";
            break;
        case L'\r':
            quoted += L"\\r";
            break;
        case L'\t':
            quoted += L"\\t";
            break;
        case L'/':
            // "</" would end a script element that embeds the text.
            quoted += (i > 0 && text[i - 1] == L'<') ? L"\\/" : L"/";
            break;
        default:
            // Control characters, and the two line separators that old script engines refuse
            // inside string literals.
            if (static_cast<unsigned>(c) < 0x20 || c == 0x2028 || c == 0x2029) {
                wchar_t escape[8];
                std::swprintf(escape, 8, L"\\u%04x", static_cast<unsigned>(c));
                quoted += escape;
            } else {
                // Every other character, non-ASCII included, is copied unchanged.
                quoted += c;
            }
            break;
        }
    }
    quoted += L'"';
    return quoted;
}

} // namespace VMK
