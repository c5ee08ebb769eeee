/*
 * Percent-encodes query values and builds a query text that refuses fields once one would pass its
 * length limit. Wide values go to UTF-8 first, and then every byte outside the unreserved set
 * becomes %XX. add and addBytes join the key with the escaped value, and addVerbatim alone
 * enforces the limit.
 */
#include "UrlQuery.h"

#include <windows.h>

#include <string>

namespace VMK {
namespace {

bool isUnreserved(unsigned char byte)
{
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

std::string utf8Of(std::wstring_view value)
{
    if (value.empty())
        return {};
    const int length = static_cast<int>(value.size());
    // A failed conversion yields an empty string, so the field then carries only its key.
    const int size = WideCharToMultiByte(CP_UTF8, 0, value.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0)
        return {};
    std::string bytes(static_cast<size_t>(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, value.data(), length, bytes.data(), size, nullptr, nullptr) != size)
        return {};
    return bytes;
}

} // namespace

std::wstring EscapeQueryValue(std::wstring_view value)
{
    return EscapeQueryBytes(utf8Of(value));
}

std::wstring EscapeQueryBytes(std::string_view bytes)
{
    static constexpr wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring escaped;
    for (const char character : bytes) {
        const auto byte = static_cast<unsigned char>(character);
        if (isUnreserved(byte)) {
            escaped.push_back(static_cast<wchar_t>(byte));
        } else {
            escaped.push_back(L'%');
            // The high nibble comes first, then the low one: byte 0xE9 gives %E9, and a space
            // (0x20) gives %20.
            escaped.push_back(kHex[byte >> 4]);
            escaped.push_back(kHex[byte & 0x0F]);
        }
    }
    return escaped;
}

bool UrlQuery::add(std::wstring_view key, std::wstring_view value)
{
    std::wstring field(key);
    field += EscapeQueryValue(value);
    return addVerbatim(field);
}

bool UrlQuery::addBytes(std::wstring_view key, std::string_view value)
{
    std::wstring field(key);
    field += EscapeQueryBytes(value);
    return addVerbatim(field);
}

bool UrlQuery::addVerbatim(std::wstring_view text)
{
    // This is written as a subtraction because text_ never grows past maxLength_, so it cannot
    // wrap, while a sum could overflow with kUnlimited. Once full_ is set, every later field is
    // refused even if it is short.
    if (full_ || text.size() > maxLength_ - text_.size()) {
        full_ = true;
        return false;
    }
    text_ += text;
    return true;
}

} // namespace VMK
