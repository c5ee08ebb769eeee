#include "ValueData.h"

#include <sim/Text.h>

#include <cstring>
#include <string>
#include <string_view>

namespace win32::registry {

bool isStringType(DWORD type)
{
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ || type == REG_LINK;
}

std::vector<uint8_t> toStored(DWORD type, const BYTE* data, DWORD size, TextForm form)
{
    if (!data || size == 0)
        return {};
    if (!isStringType(type))
        return std::vector<uint8_t>(data, data + size);
    if (form == TextForm::Ansi)
        return sim::toUtf16le(sim::fromUtf8(std::string_view(reinterpret_cast<const char*>(data), size)));
    // A trailing part of a character cannot be kept; Windows callers pass whole characters.
    std::wstring text(size / sizeof(wchar_t), L'\0');
    std::memcpy(text.data(), data, text.size() * sizeof(wchar_t));
    return sim::toUtf16le(text);
}

std::vector<uint8_t> toCaller(DWORD type, const std::vector<uint8_t>& stored, TextForm form)
{
    if (!isStringType(type))
        return stored;
    const std::wstring text = sim::fromUtf16le(stored.data(), stored.size());
    if (form == TextForm::Ansi) {
        const std::string narrow = sim::toUtf8(text);
        return std::vector<uint8_t>(narrow.begin(), narrow.end());
    }
    std::vector<uint8_t> bytes(text.size() * sizeof(wchar_t));
    // An empty vector may have no buffer at all, and memcpy must not see a null pointer even for 0 bytes.
    if (!bytes.empty())
        std::memcpy(bytes.data(), text.data(), bytes.size());
    return bytes;
}

} // namespace win32::registry
