// Code-page conversion and the string functions of Windows and its C runtime.
#include "FormatTranslation.h"

#include <windows.h>

#include <sim/Text.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cwctype>
#include <string>
#include <vector>

using win32::strings::hostNarrowFormat;
using win32::strings::hostWideFormat;

namespace {

// The count of the functions without one: all of the source, never truncated.
constexpr size_t kWhole = static_cast<size_t>(-2);

// The C library converts between wide and narrow text (%ls in a narrow format, %s in a wide one)
// and folds case by its locale; the machine's ANSI code page is UTF-8, so the locale must be.
void useMachineCodePage()
{
    // The static local runs setlocale only once. A failure is remembered and not retried.
    static const bool ready = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr;
    (void)ready;
}

bool isSupportedCodePage(UINT codePage)
{
    // All four code pages are treated as UTF-8; any other code page gets ERROR_INVALID_PARAMETER.
    return codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP || codePage == CP_UTF8;
}

// Hands a conversion result to a Windows-style caller: the needed size when targetLength is 0,
// else the written count, or 0 with ERROR_INSUFFICIENT_BUFFER when it does not fit.
template <class Char>
int deliver(const std::basic_string<Char>& converted, Char* target, int targetLength)
{
    // A terminator counts only if it was part of the converted source, as it is when the source
    // length was -1.
    const int needed = static_cast<int>(converted.size());
    if (targetLength == 0)
        return needed;
    // A null target with a nonzero length is treated as a buffer too small.
    if (!target || needed > targetLength) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::copy(converted.begin(), converted.end(), target);
    return needed;
}

template <class Char>
int copyBounded(Char* target, size_t size, const Char* source, size_t count)
{
    if (!target || size == 0)
        return EINVAL;
    if (!source) {
        target[0] = 0;
        return EINVAL;
    }
    size_t length = 0;
    // kWhole and _TRUNCATE are both near SIZE_MAX, so with either the scan stops only at the
    // terminator.
    while (length < count && source[length])
        ++length;
    const bool truncate = count == _TRUNCATE;
    // With size 4 and the source "hello", _TRUNCATE copies "hel" and returns STRUNCATE, while
    // kWhole empties the target and returns ERANGE.
    if (length >= size) {
        if (!truncate) {
            target[0] = 0;
            return ERANGE;
        }
        std::copy(source, source + size - 1, target);
        target[size - 1] = 0;
        return STRUNCATE;
    }
    std::copy(source, source + length, target);
    target[length] = 0;
    return 0;
}

template <class Char>
size_t lengthOf(const Char* text)
{
    size_t length = 0;
    while (text[length])
        ++length;
    return length;
}

int hostFormat(wchar_t* buffer, size_t limit, const wchar_t* format, va_list args)
{
    // vswprintf returns a negative value when the output does not fit, whereas vsnprintf returns
    // the full length.
    return std::vswprintf(buffer, limit, hostWideFormat(format).c_str(), args);
}

int hostFormat(char* buffer, size_t limit, const char* format, va_list args)
{
    return std::vsnprintf(buffer, limit, hostNarrowFormat(format).c_str(), args);
}

// Microsoft's secure formatting: writes at most `count` characters (all when kWhole, as many as
// fit when _TRUNCATE); what does not fit is truncated when a count was given and emptied when not.
template <class Char>
int formatSecure(Char* buffer, size_t size, size_t count, const Char* format, va_list args)
{
    if (!buffer || size == 0 || !format)
        return -1;
    useMachineCodePage();
    // The limit is the number of characters the host may write, terminator included. With size 10
    // and count 3 it is 4; with kWhole it is 10.
    const size_t limit = count == _TRUNCATE || count >= size ? size : count + 1;
    va_list copy;
    va_copy(copy, args);
    const int written = hostFormat(buffer, limit, format, copy);
    va_end(copy);
    // Success means the whole output and its terminator fit within the limit.
    if (written >= 0 && static_cast<size_t>(written) < limit)
        return written;
    const bool truncates = count == _TRUNCATE || count < size;
    // kWhole is never below size, so without a count the buffer is emptied. With size 10, count 3
    // and the output "hello", the buffer holds "hel" and -1 is returned.
    buffer[truncates ? limit - 1 : 0] = 0;
    return -1;
}

} // namespace

UINT WINAPI GetACP()
{
    // All ANSI text here is UTF-8.
    return CP_UTF8;
}

int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength, LPWSTR target,
                               int targetLength)
{
    // A source length of 0 is refused, while a target length of 0 asks for the needed size.
    if (!isSupportedCodePage(codePage) || !source || sourceLength == 0 || targetLength < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A length of -1 takes in the terminator, so the converted result ends with a null as well.
    const size_t length = sourceLength < 0 ? std::strlen(source) + 1 : static_cast<size_t>(sourceLength);
    const std::wstring converted = sim::fromUtf8(std::string_view(source, length));
    // A U+FFFD in the result counts as invalid input only when the source does not itself contain
    // the bytes EF BF BD, U+FFFD encoded in UTF-8.
    if ((flags & MB_ERR_INVALID_CHARS) && converted.find(wchar_t(0xFFFD)) != std::wstring::npos &&
        std::string_view(source, length).find("\xEF\xBF\xBD") == std::string_view::npos) {
        SetLastError(ERROR_NO_UNICODE_TRANSLATION);
        return 0;
    }
    return deliver(converted, target, targetLength);
}

int WINAPI WideCharToMultiByte(UINT codePage, DWORD, LPCWSTR source, int sourceLength, LPSTR target, int targetLength,
                               LPCSTR, LPBOOL usedDefaultChar)
{
    if (!isSupportedCodePage(codePage) || !source || sourceLength == 0 || targetLength < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (usedDefaultChar)
        *usedDefaultChar = FALSE;
    const size_t length = sourceLength < 0 ? std::wcslen(source) + 1 : static_cast<size_t>(sourceLength);
    return deliver(sim::toUtf8(std::wstring_view(source, length)), target, targetLength);
}

int WINAPI lstrlenW(LPCWSTR text)
{
    return text ? static_cast<int>(std::wcslen(text)) : 0;
}

int WINAPI lstrlenA(LPCSTR text)
{
    return text ? static_cast<int>(std::strlen(text)) : 0;
}

LPWSTR WINAPI lstrcpyW(LPWSTR target, LPCWSTR source)
{
    return std::wcscpy(target, source);
}

LPWSTR WINAPI lstrcpynW(LPWSTR target, LPCWSTR source, int maxLength)
{
    // maxLength counts the terminator, so 1 writes only the terminator, while 0 or less leaves the
    // target untouched.
    if (maxLength <= 0)
        return target;
    int i = 0;
    for (; i < maxLength - 1 && source[i]; ++i)
        target[i] = source[i];
    target[i] = 0;
    return target;
}

LPWSTR WINAPI lstrcatW(LPWSTR target, LPCWSTR source)
{
    return std::wcscat(target, source);
}

int WINAPI lstrcmpW(LPCWSTR a, LPCWSTR b)
{
    // A null pointer compares as empty text, and the result is reduced to -1, 0 or 1.
    const int result = std::wcscmp(a ? a : L"", b ? b : L"");
    return (result > 0) - (result < 0);
}

int WINAPI lstrcmpiW(LPCWSTR a, LPCWSTR b)
{
    const int result = _wcsicmp(a ? a : L"", b ? b : L"");
    return (result > 0) - (result < 0);
}

// A size of 1025 with _TRUNCATE keeps 1024 characters and the terminator; longer output is cut and
// the call returns -1.
int WINAPI wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args)
{
    // wsprintf writes at most 1024 characters.
    return formatSecure(buffer, 1025, _TRUNCATE, format, args);
}

int WINAPIV wsprintfW(LPWSTR buffer, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    const int written = wvsprintfW(buffer, format, args);
    va_end(args);
    return written;
}

int WINAPIV wsprintfA(LPSTR buffer, LPCSTR format, ...)
{
    va_list args;
    va_start(args, format);
    const int written = formatSecure(buffer, 1025, _TRUNCATE, format, args);
    va_end(args);
    return written;
}

int _wcsicmp(const wchar_t* a, const wchar_t* b)
{
    // A count of SIZE_MAX makes the comparison run until a difference or a terminator.
    return _wcsnicmp(a, b, static_cast<size_t>(-1));
}

int _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t count)
{
    useMachineCodePage();
    for (size_t i = 0; i < count; ++i) {
        // Both characters are folded with the locale's towlower before comparing, so ordering
        // follows the lowered values.
        const wint_t x = std::towlower(static_cast<wint_t>(a[i]));
        const wint_t y = std::towlower(static_cast<wint_t>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
        // x equals y here, so both texts ended together.
        if (x == 0)
            return 0;
    }
    return 0;
}

int _stricmp(const char* a, const char* b)
{
    return strcasecmp(a, b);
}

int _strnicmp(const char* a, const char* b, size_t count)
{
    return strncasecmp(a, b, count);
}

errno_t _wcslwr_s(wchar_t* text, size_t size)
{
    useMachineCodePage();
    // A text whose length reaches `size` has no terminator within the buffer and is rejected
    // before anything changes.
    if (!text || lengthOf(text) >= size)
        return EINVAL;
    for (; *text; ++text)
        *text = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(*text)));
    return 0;
}

errno_t _wcsupr_s(wchar_t* text, size_t size)
{
    useMachineCodePage();
    if (!text || lengthOf(text) >= size)
        return EINVAL;
    for (; *text; ++text)
        *text = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(*text)));
    return 0;
}

errno_t wcscpy_s(wchar_t* target, size_t size, const wchar_t* source)
{
    return copyBounded(target, size, source, kWhole);
}

errno_t wcsncpy_s(wchar_t* target, size_t size, const wchar_t* source, size_t count)
{
    return copyBounded(target, size, source, count);
}

errno_t wcscat_s(wchar_t* target, size_t size, const wchar_t* source)
{
    if (!target || size == 0)
        return EINVAL;
    const size_t used = std::wcslen(target);
    // A target not terminated within `size` is refused.
    if (used >= size)
        return EINVAL;
    const errno_t result = copyBounded(target + used, size - used, source, kWhole);
    // On failure the whole target is emptied, not only the appended tail.
    if (result != 0)
        target[0] = 0;
    return result;
}

errno_t strcpy_s(char* target, size_t size, const char* source)
{
    return copyBounded(target, size, source, kWhole);
}

errno_t strncpy_s(char* target, size_t size, const char* source, size_t count)
{
    return copyBounded(target, size, source, count);
}

errno_t strcat_s(char* target, size_t size, const char* source)
{
    if (!target || size == 0)
        return EINVAL;
    const size_t used = std::strlen(target);
    if (used >= size)
        return EINVAL;
    const errno_t result = copyBounded(target + used, size - used, source, kWhole);
    if (result != 0)
        target[0] = 0;
    return result;
}

errno_t memcpy_s(void* target, size_t size, const void* source, size_t count)
{
    // A count of 0 succeeds even with null pointers.
    if (count == 0)
        return 0;
    if (!target || !source)
        return EINVAL;
    // When the copy is too large, the target is cleared over its full size.
    if (count > size) {
        std::memset(target, 0, size);
        return ERANGE;
    }
    std::memcpy(target, source, count);
    return 0;
}

int vswprintf_s(wchar_t* buffer, size_t size, const wchar_t* format, va_list args)
{
    return formatSecure(buffer, size, kWhole, format, args);
}

int swprintf_s(wchar_t* buffer, size_t size, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int written = vswprintf_s(buffer, size, format, args);
    va_end(args);
    return written;
}

int _vsnwprintf_s(wchar_t* buffer, size_t size, size_t count, const wchar_t* format, va_list args)
{
    return formatSecure(buffer, size, count, format, args);
}

int _snwprintf_s(wchar_t* buffer, size_t size, size_t count, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const int written = _vsnwprintf_s(buffer, size, count, format, args);
    va_end(args);
    return written;
}

int _vscwprintf(const wchar_t* format, va_list args)
{
    // The host's wide formatter cannot measure without a buffer: grow one until it fits.
    useMachineCodePage();
    const std::wstring hostFormat = hostWideFormat(format);
    // The buffer doubles from 256. The last attempt is at 2^25 characters, since 2^24 is tried and
    // then doubled once more before the size test fails.
    for (size_t size = 256;; size *= 2) {
        std::vector<wchar_t> buffer(size);
        va_list copy;
        va_copy(copy, args);
        const int written = std::vswprintf(buffer.data(), size, hostFormat.c_str(), copy);
        va_end(copy);
        if (written >= 0)
            return written;
        if (size > (1u << 24))
            return -1;
    }
}

int vsprintf_s(char* buffer, size_t size, const char* format, va_list args)
{
    return formatSecure(buffer, size, kWhole, format, args);
}

int sprintf_s(char* buffer, size_t size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int written = vsprintf_s(buffer, size, format, args);
    va_end(args);
    return written;
}

int _vsnprintf_s(char* buffer, size_t size, size_t count, const char* format, va_list args)
{
    return formatSecure(buffer, size, count, format, args);
}

int _snprintf_s(char* buffer, size_t size, size_t count, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int written = _vsnprintf_s(buffer, size, count, format, args);
    va_end(args);
    return written;
}

int _vscprintf(const char* format, va_list args)
{
    useMachineCodePage();
    va_list copy;
    va_copy(copy, args);
    // vsnprintf with a null buffer and size 0 writes nothing and returns the full length.
    const int written = std::vsnprintf(nullptr, 0, hostNarrowFormat(format).c_str(), copy);
    va_end(copy);
    return written;
}

int _wtoi(const wchar_t* text)
{
    return static_cast<int>(std::wcstol(text, nullptr, 10));
}

long _wtol(const wchar_t* text)
{
    // Windows' long is 32 bits: saturate as its runtime does.
    const long long value = std::wcstoll(text, nullptr, 10);
    // The host's long may be 64 bits, so the value is clamped to 32 bits: "3000000000" gives
    // 2147483647.
    return static_cast<long>(value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : value);
}

errno_t _itow_s(int value, wchar_t* buffer, size_t size, int radix)
{
    // Only base 10 has a sign; other bases show the two's-complement bits.
    if (radix != 10 || value >= 0)
        return _ultow_s(static_cast<uint32_t>(value), buffer, size, radix);
    // The buffer needs room for the sign and at least the terminator.
    if (!buffer || size < 2)
        return buffer && size ? (buffer[0] = 0, ERANGE) : EINVAL;
    // Negating through int64_t lets INT_MIN produce 2147483648 without overflow.
    const errno_t result = _ultow_s(static_cast<unsigned long>(-static_cast<int64_t>(value)), buffer + 1, size - 1, radix);
    buffer[0] = result == 0 ? L'-' : 0;
    return result;
}

errno_t _ultow_s(unsigned long value, wchar_t* buffer, size_t size, int radix)
{
    if (!buffer || size == 0 || radix < 2 || radix > 36)
        return EINVAL;
    // The buffer holds more digits than a 64-bit value has even in base 2.
    wchar_t digits[72];
    size_t count = 0;
    do {
        const int digit = static_cast<int>(value % radix);
        // Digits are produced lowest first and in lowercase, then written out reversed below.
        digits[count++] = static_cast<wchar_t>(digit < 10 ? L'0' + digit : L'a' + digit - 10);
        value /= radix;
    } while (value);
    // The digits and the terminator need count + 1 characters.
    if (count + 1 > size) {
        buffer[0] = 0;
        return ERANGE;
    }
    for (size_t i = 0; i < count; ++i)
        buffer[i] = digits[count - 1 - i];
    buffer[count] = 0;
    return 0;
}
