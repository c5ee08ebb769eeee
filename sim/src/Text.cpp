/*
 * Converts between std::wstring and UTF-8 or little-endian UTF-16 bytes, and upper-cases or
 * compares text without regard to case. Decoding never throws: a malformed sequence, a surrogate
 * code point or a value above 0x10FFFF becomes U+FFFD, and encoding does the same with invalid
 * wchar_t values. Case handling maps one wchar_t at a time through std::towupper.
 */
#include "sim/Text.h"

#include <cwctype>

namespace sim {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool isValidScalar(char32_t cp)
{
    return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
}

} // namespace

std::wstring fromUtf8(std::string_view utf8)
{
    std::wstring out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // extra is the number of continuation bytes the lead byte announces: 0xC0–0xDF give 1,
        // 0xE0–0xEF give 2, and 0xF0–0xF7 give 3. A stray continuation byte, or 0xF8 and above,
        // gives -1.
        int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        // Also catches a sequence cut off by the end of the input. The added 1 keeps an ASCII
        // byte, which needs no further bytes, from failing here.
        if (extra < 0 || i + extra >= utf8.size() + (extra == 0 ? 1 : 0)) {
            out += static_cast<wchar_t>(kReplacement);
            ++i;
            continue;
        }
        // Keeps the payload bits of the lead byte, then shifts in six bits per continuation byte:
        // C3 A9 starts at 0x03, and (0x03 << 6) | 0x29 gives 0xE9.
        char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (next & 0x3F);
        }
        static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        // kMinimum rejects overlong forms such as C0 80. Only the lead byte is skipped, so the
        // bytes after it are examined again as possible lead bytes.
        if (!ok || cp < kMinimum[extra] || !isValidScalar(cp)) {
            out += static_cast<wchar_t>(kReplacement);
            ++i;
            continue;
        }
        out += static_cast<wchar_t>(cp);
        i += extra + 1;
    }
    return out;
}

std::string toUtf8(std::wstring_view wide)
{
    std::string out;
    out.reserve(wide.size());
    for (wchar_t c : wide) {
        const auto cp = static_cast<char32_t>(c);
        appendUtf8(out, isValidScalar(cp) ? cp : kReplacement);
    }
    return out;
}

std::wstring fromUtf16le(const uint8_t* bytes, size_t size)
{
    std::wstring out;
    out.reserve(size / 2);
    for (size_t i = 0; i + 1 < size; i += 2) {
        // A high surrogate followed by a low one is joined: D83D DE00 gives 0x10000 + (0x3D << 10)
        // + 0x200 = 0x1F600. A lone surrogate becomes U+FFFD, and an odd last byte is dropped.
        const char32_t unit = bytes[i] | (bytes[i + 1] << 8);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 3 < size) {
            const char32_t low = bytes[i + 2] | (bytes[i + 3] << 8);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                out += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        out += static_cast<wchar_t>(unit >= 0xD800 && unit <= 0xDFFF ? kReplacement : unit);
    }
    return out;
}

std::vector<uint8_t> toUtf16le(std::wstring_view wide)
{
    std::vector<uint8_t> out;
    out.reserve(wide.size() * 2);
    auto put = [&out](char32_t unit) {
        out.push_back(static_cast<uint8_t>(unit & 0xFF));
        out.push_back(static_cast<uint8_t>(unit >> 8));
    };
    for (wchar_t c : wide) {
        char32_t cp = static_cast<char32_t>(c);
        if (!isValidScalar(cp))
            cp = kReplacement;
        // Splits a code point above 0xFFFF back into a pair: 0x1F600 - 0x10000 = 0xF600, which
        // gives D800 + 0x3D and DC00 + 0x200.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put(0xD800 + (cp >> 10));
            put(0xDC00 + (cp & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

std::wstring foldCase(std::wstring_view text)
{
    std::wstring out(text);
    for (auto& c : out)
        c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
    return out;
}

bool equalsNoCase(std::wstring_view a, std::wstring_view b)
{
    // Strings of different lengths never match, because each position is compared as one wchar_t
    // against one wchar_t.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towupper(static_cast<wint_t>(a[i])) != std::towupper(static_cast<wint_t>(b[i])))
            return false;
    }
    return true;
}

} // namespace sim
