// wcstombs_s: wide text to the machine's multibyte text, UTF-8 (its ANSI code page is 65001).
#include <windows.h>

#include <cerrno>
#include <string>

namespace {

// The UTF-8 bytes of one character; empty for one that has none (a lone surrogate).
std::string utf8Of(wchar_t character)
{
    const auto code = static_cast<uint32_t>(character);
    std::string bytes;
    if (code < 0x80) {
        bytes += static_cast<char>(code);
    } else if (code < 0x800) {
        bytes += static_cast<char>(0xC0 | (code >> 6));
        bytes += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        if (code >= 0xD800 && code <= 0xDFFF)
            return {};
        bytes += static_cast<char>(0xE0 | (code >> 12));
        bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x110000) {
        bytes += static_cast<char>(0xF0 | (code >> 18));
        bytes += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (code & 0x3F));
    }
    return bytes;
}

} // namespace

errno_t wcstombs_s(size_t* converted, char* target, size_t size, const wchar_t* source, size_t count)
{
    if (converted)
        *converted = 0;
    if ((!target) != (size == 0) || !source) {
        if (target && size)
            target[0] = '\0';
        return EINVAL;
    }
    // The text up to `count` bytes, whole characters only.
    std::string text;
    bool cut = false;
    for (const wchar_t* at = source; *at; ++at) {
        const std::string bytes = utf8Of(*at);
        if (bytes.empty()) {
            if (target && size)
                target[0] = '\0';
            return EILSEQ;
        }
        // Without a buffer the count is ignored: the caller asks for the size of the whole text.
        if (target && count != _TRUNCATE && text.size() + bytes.size() > count)
            break;
        if (count == _TRUNCATE && target && text.size() + bytes.size() + 1 > size) {
            cut = true;
            break;
        }
        text += bytes;
    }
    if (!target) {
        // Only the size the text needs, its terminator included.
        if (converted)
            *converted = text.size() + 1;
        return 0;
    }
    if (text.size() + 1 > size) {
        target[0] = '\0';
        return ERANGE;
    }
    text.copy(target, text.size());
    target[text.size()] = '\0';
    if (converted)
        *converted = text.size() + 1;
    return cut ? STRUNCATE : 0;
}
