#pragma once
// The display SDK's registry helpers, in 8-bit text (the A forms of the registry calls).
#include <windows.h>

#include <string>
#include <vector>

// An open registry key, closed when it goes.
class ScopedRegKey {
public:
    ScopedRegKey() = default;
    ~ScopedRegKey();
    ScopedRegKey(const ScopedRegKey&) = delete;
    ScopedRegKey& operator=(const ScopedRegKey&) = delete;

    // Opens (or, with Create, creates) `subKey` of `parent`; answers the Windows result.
    LONG Open(HKEY parent, const char* subKey, REGSAM access);
    LONG Create(HKEY parent, const char* subKey, REGSAM access);

    HKEY get() const noexcept { return m_key; }
    explicit operator bool() const noexcept { return m_key != nullptr; }

private:
    void Close();

    HKEY m_key = nullptr;
};

// Appends the names of all sub-keys of an open key (at most 255 characters each).
void ListSubKeyNames(HKEY key, std::vector<std::string>& names);
// Appends the names of all values of an open key (at most 16383 characters each).
void ListValueNames(HKEY key, std::vector<std::string>& names);

// A text value (REG_SZ or REG_EXPAND_SZ, unexpanded) read whole, up to its first null character.
// ERROR_FILE_NOT_FOUND when it is missing, ERROR_UNSUPPORTED_TYPE when it holds no text.
LONG ReadRegistryText(HKEY key, const char* name, std::string& text);
// A value's data read whole, whatever its type.
LONG ReadRegistryBytes(HKEY key, const char* name, std::vector<unsigned char>& bytes);
