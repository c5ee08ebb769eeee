/*
 * Wraps the 8-bit registry calls. ScopedRegKey owns one open key and closes it before reopening
 * and when destroyed. The listing functions enumerate names into fixed buffers, and
 * ReadRegistryText and ReadRegistryBytes both read through readValue, which sizes its buffer from
 * the value itself.
 */
#include "RegistryHelpers.h"

namespace {

constexpr DWORD kMaxKeyNameLength = 255;
constexpr DWORD kMaxValueNameLength = 16383;

// Reads the value's type and its whole data: the size is asked first, and asked again when the
// value grew in between (a short buffer leaves its contents undefined).
LONG readValue(HKEY key, const char* name, DWORD& type, std::vector<unsigned char>& bytes)
{
    // After three rounds in which the value grew, it gives up with ERROR_MORE_DATA.
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD size = 0;
        if (LONG status = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size); status != ERROR_SUCCESS)
            return status;
        bytes.assign(size, 0);
        // A zero-size value gets a null data pointer, since an empty vector has no storage to
        // pass.
        LONG status = RegQueryValueExA(key, name, nullptr, &type, bytes.empty() ? nullptr : bytes.data(), &size);
        if (status == ERROR_MORE_DATA)
            continue;
        if (status == ERROR_SUCCESS)
            bytes.resize(size);
        return status;
    }
    return ERROR_MORE_DATA;
}

} // namespace

ScopedRegKey::~ScopedRegKey()
{
    Close();
}

void ScopedRegKey::Close()
{
    if (m_key)
        RegCloseKey(m_key);
    m_key = nullptr;
}

LONG ScopedRegKey::Open(HKEY parent, const char* subKey, REGSAM access)
{
    // Closing first lets one object be opened again without keeping the earlier key open.
    Close();
    return RegOpenKeyExA(parent, subKey, 0, access, &m_key);
}

LONG ScopedRegKey::Create(HKEY parent, const char* subKey, REGSAM access)
{
    Close();
    return RegCreateKeyExA(parent, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &m_key, nullptr);
}

void ListSubKeyNames(HKEY key, std::vector<std::string>& names)
{
    char name[kMaxKeyNameLength + 1];
    for (DWORD index = 0;; ++index) {
        // Reset on every pass; the call replaces it with the name's length without the terminator,
        // and that length builds the string.
        DWORD length = sizeof name;
        const LONG status = RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        // Skipping moves on to the next index; any other error, ERROR_NO_MORE_ITEMS included, ends
        // the list.
        if (status == ERROR_MORE_DATA)
            continue; // no Windows key name is this long; skip it rather than cut it
        if (status != ERROR_SUCCESS)
            return;
        names.emplace_back(name, length);
    }
}

void ListValueNames(HKEY key, std::vector<std::string>& names)
{
    std::vector<char> name(kMaxValueNameLength + 1);
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(name.size());
        const LONG status = RegEnumValueA(key, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        // A name longer than the buffer is skipped the same way as a sub-key name.
        if (status == ERROR_MORE_DATA)
            continue;
        if (status != ERROR_SUCCESS)
            return;
        names.emplace_back(name.data(), length);
    }
}

LONG ReadRegistryText(HKEY key, const char* name, std::string& text)
{
    DWORD type = REG_NONE;
    std::vector<unsigned char> bytes;
    if (LONG status = readValue(key, name, type, bytes); status != ERROR_SUCCESS)
        return status;
    // Other types, such as binary and DWORD values, are refused rather than read as text.
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return ERROR_UNSUPPORTED_TYPE;
    text.clear();
    // Stops at the first null, so a multi-part value gives only its first part; a value with no
    // null is taken whole.
    for (unsigned char byte : bytes) {
        if (byte == 0)
            break;
        text += static_cast<char>(byte);
    }
    return ERROR_SUCCESS;
}

LONG ReadRegistryBytes(HKEY key, const char* name, std::vector<unsigned char>& bytes)
{
    DWORD type = REG_NONE;
    return readValue(key, name, type, bytes);
}
