#pragma once
// The framework's settings storage over the registry and the shell's data folders. The product
// owns or derives from it and names its own key and folder (getRegistryPath, getFolder).
// Every operation opens and closes its own key, so any thread may call it.
#include "IStorage.h"
#include "RegistryKey.h"

namespace VMK {

class SettingsStorage : public IStorage {
public:
    [[nodiscard]] bool setBinary(int scope, const wchar_t* name, const BYTE* data, DWORD size,
                   const wchar_t* subKey = nullptr) override;
    [[nodiscard]] bool setDword(int scope, const wchar_t* name, DWORD value, const wchar_t* subKey = nullptr) override;
    [[nodiscard]] bool setString(int scope, const wchar_t* name, const std::wstring& value,
                   const wchar_t* subKey = nullptr) override;
    bool getBinary(int scope, const wchar_t* name, BYTE* buffer, DWORD* size,
                   const wchar_t* subKey = nullptr) override;
    DWORD getDword(int scope, const wchar_t* name, DWORD fallback, const wchar_t* subKey = nullptr) override;
    bool getString(int scope, const wchar_t* name, std::wstring& value, const wchar_t* subKey = nullptr) override;
    [[nodiscard]] bool setDwordAt(int scope, const wchar_t* key, const wchar_t* name, DWORD value) override;
    [[nodiscard]] bool setStringAt(int scope, const wchar_t* key, const wchar_t* name, const std::wstring& value) override;
    bool getDwordAt(int scope, const wchar_t* key, const wchar_t* name, DWORD& value) override;
    bool getStringAt(int scope, const wchar_t* key, const wchar_t* name, std::wstring& value) override;
    // "Software\Vellmark\Lumeric 2.0\default"; the product names its own key.
    std::wstring getRegistryPath() override;
    // Kind 0 the program's folder; 5 the desktop; 4 the shared folder; 2 the roaming
    // application data and any other kind the common application data, each followed by
    // "\Vellmark\Lumeric\2.0".
    void getFolder(int kind, std::wstring& folder) override;
    // The common application data followed by "\Vellmark\Tintwell\shared".
    void getSharedFolder(std::wstring& folder) override;

private:
    // The registry path, or its sub-key: one component made of `subKey` whatever it contains.
    std::wstring plainKeyPath(const wchar_t* subKey);
    // The hive and plain key a reader looks in, for the log.
    std::wstring plainValuePlace(int scope, const wchar_t* subKey);
    // The plain key for reading: the machine hive's must exist, the user hive's is created.
    RegistryKey plainKeyForReading(int scope, const wchar_t* subKey);
};

// The text of a REG_SZ or REG_EXPAND_SZ value's bytes up to the first null character.
std::wstring textOfValue(const std::vector<BYTE>& data);
// The program's own file, however long its path; empty when the system cannot name it.
std::wstring programFile();
// The folder of the program's own file, without a trailing backslash; empty when the system
// cannot name the file.
std::wstring programFolder();

} // namespace VMK
