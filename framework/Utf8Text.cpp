/*
 * Converts between wide text and UTF-8 through the Windows conversion calls. Each conversion first
 * asks for the needed size, then converts into a buffer of exactly that size. Raw bytes are
 * checked for well-formed UTF-8 one lead byte at a time.
 */
#include "Utf8Text.h"

#include <windows.h>

namespace VMK {

std::string toUtf8(const std::wstring& text)
{
    // Empty input answers empty without calling the conversion; a size of 0 or less from the size
    // query also gives empty.
    if (text.empty())
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                         nullptr);
    if (size <= 0)
        return {};
    std::string converted(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), converted.data(), size, nullptr,
                        nullptr);
    return converted;
}

std::wstring fromUtf8(const std::string& text)
{
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    if (size <= 0)
        return {};
    std::wstring converted(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), converted.data(), size);
    return converted;
}

bool isWellFormedUtf8(const char* bytes, size_t size)
{
    const auto* at = reinterpret_cast<const unsigned char*>(bytes);
    const auto* end = at + size;
    while (at < end) {
        const unsigned char lead = *at++;
        if (lead < 0x80)
            continue;
        // The continuation bytes a lead byte asks for, and the range its second byte must lie in
        // (narrower than 80-BF where a wider one would be overlong, a surrogate or past U+10FFFF).
        size_t continuations = 0;
        // Example: E0 allows only A0-BF next, so E0 80 80, an overlong U+0000, is refused. ED
        // stops at 9F, which keeps out D800-DFFF. F4 stops at 8F, which keeps the value at most
        // U+10FFFF.
        unsigned char low = 0x80, high = 0xBF;
        // C0 and C1 are missing because they could only start overlong two-byte forms. A stray
        // continuation byte (80-BF) as a lead falls to the final else and fails.
        if (lead >= 0xC2 && lead <= 0xDF)
            continuations = 1;
        else if (lead >= 0xE0 && lead <= 0xEF) {
            continuations = 2;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            continuations = 3;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else
            return false;
        // Too few bytes left fails before any continuation is read. Only the second byte has the
        // narrowed range; later ones need just the 10xxxxxx form.
        if (static_cast<size_t>(end - at) < continuations || *at < low || *at > high)
            return false;
        for (size_t next = 1; next < continuations; ++next)
            if ((at[next] & 0xC0) != 0x80)
                return false;
        at += continuations;
    }
    return true;
}

} // namespace VMK
