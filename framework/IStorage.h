#pragma once
// The product's settings: registry values under the product's key and the folders where
// plug-ins keep their files.
//
// Scope 1 means the machine hive (HKEY_LOCAL_MACHINE), any other value the user hive
// (HKEY_CURRENT_USER). Plain operations work on getRegistryPath(), or on its sub-key when one is
// given; their setters always write the user hive. The *At operations take a full key relative to
// the chosen hive.
//
// Every setter leaves the registry's status as the thread's last error (ERROR_SUCCESS when the
// value was written), so that a caller can tell why a change was refused:
// SaveAnswer::of(stored, GetLastError()). A caller that drops a setter's answer does not build.
#include <windows.h>

#include <string>

namespace VMK {

class IStorage {
public:
    // The hive selector that means the machine hive.
    static constexpr int kMachineScope = 1;
    static constexpr int kUserScope = 0;

    // Kinds of getFolder().
    static constexpr int kProgramFolder = 0;
    static constexpr int kCommonDataFolder = 1;
    static constexpr int kUserDataFolder = 2;
    static constexpr int kSharedFolder = 4;
    static constexpr int kDesktopFolder = 5;

    virtual ~IStorage() = default;

    // REG_BINARY; refuses a null pointer or a size of 0.
    [[nodiscard]] virtual bool setBinary(int scope, const wchar_t* name, const BYTE* data, DWORD size,
                           const wchar_t* subKey = nullptr) = 0;
    // REG_DWORD.
    [[nodiscard]] virtual bool setDword(int scope, const wchar_t* name, DWORD value, const wchar_t* subKey = nullptr) = 0;
    // REG_SZ with its terminating null character.
    [[nodiscard]] virtual bool setString(int scope, const wchar_t* name, const std::wstring& value,
                           const wchar_t* subKey = nullptr) = 0;
    // With a buffer: copies a REG_BINARY value that fits *size bytes into it (the rest of the
    // buffer zeroed); a larger value fails and leaves the buffer zeroed; *size is not changed.
    // Without a buffer: *size receives the value's size; true when it exists and is not empty.
    virtual bool getBinary(int scope, const wchar_t* name, BYTE* buffer, DWORD* size,
                           const wchar_t* subKey = nullptr) = 0;
    // A REG_DWORD value, or `fallback` when there is none (also for a value of another type).
    virtual DWORD getDword(int scope, const wchar_t* name, DWORD fallback, const wchar_t* subKey = nullptr) = 0;
    // A REG_SZ or REG_EXPAND_SZ value up to its first null character; an empty value gives an
    // empty `value`. False, with `value` untouched, when there is no such text value.
    virtual bool getString(int scope, const wchar_t* name, std::wstring& value, const wchar_t* subKey = nullptr) = 0;
    [[nodiscard]] virtual bool setDwordAt(int scope, const wchar_t* key, const wchar_t* name, DWORD value) = 0;
    [[nodiscard]] virtual bool setStringAt(int scope, const wchar_t* key, const wchar_t* name, const std::wstring& value) = 0;
    // A REG_DWORD value; `value` is changed only on success.
    virtual bool getDwordAt(int scope, const wchar_t* key, const wchar_t* name, DWORD& value) = 0;
    // A text value of at most kMaxStringAtLength characters (with its null character); `value`
    // is changed only on success.
    virtual bool getStringAt(int scope, const wchar_t* key, const wchar_t* name, std::wstring& value) = 0;
    // The key of the plain operations, relative to either hive.
    virtual std::wstring getRegistryPath() = 0;
    // A data folder (kinds above), without a trailing backslash, created when missing; empty
    // when the system cannot name the folder it lies in.
    virtual void getFolder(int kind, std::wstring& folder) = 0;
    // The folder shared with the maker's other programs, created when missing.
    virtual void getSharedFolder(std::wstring& folder) = 0;

    // The longest text getStringAt() reads, in characters, including its null character.
    static constexpr DWORD kMaxStringAtLength = 300;
};

} // namespace VMK
