/*
 * Finds a monitor's EDID in the registry from its DeviceID. readRegistryEdid takes the model key
 * and the driver key from the ID, then opens each instance subkey of the model in turn through
 * Key. Key opens one HKLM key for reading, closes it on scope exit and gives typed value reads.
 * The first instance whose "Driver" matches supplies the EDID, and hexBytes turns bytes into text.
 */
#include "RegistryEdid.h"

#include <cwchar>

namespace {

const wchar_t kEnumDisplay[] = L"SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\";

// Closes a registry key when it goes out of scope.
class Key {
public:
    explicit Key(const std::wstring& path)
    {
        // A failed open leaves key_ null, so get() reports the failure and value() answers
        // nullopt.
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key_) != ERROR_SUCCESS)
            key_ = nullptr;
    }
    ~Key()
    {
        if (key_)
            RegCloseKey(key_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    HKEY get() const { return key_; }

    // Two queries: the first, with no buffer, gives the type and size, and the second fills a
    // buffer of that size. The type must match wantedType both times, and the vector is shrunk to
    // the size the second call reports.
    std::optional<std::vector<BYTE>> value(const wchar_t* name, DWORD wantedType) const
    {
        DWORD type = REG_NONE;
        DWORD size = 0;
        if (!key_ || RegQueryValueExW(key_, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != wantedType)
            return std::nullopt;
        std::vector<BYTE> data(size);
        if (RegQueryValueExW(key_, name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS || type != wantedType)
            return std::nullopt;
        data.resize(size);
        return data;
    }

    std::optional<std::wstring> text(const wchar_t* name) const
    {
        const std::optional<std::vector<BYTE>> data = value(name, REG_SZ);
        if (!data)
            return std::nullopt;
        std::wstring text(reinterpret_cast<const WCHAR*>(data->data()), data->size() / sizeof(WCHAR));
        // Cuts at the first null, dropping the terminator the stored text usually ends with.
        text.resize(std::wcslen(text.c_str()));
        return text;
    }

private:
    HKEY key_ = nullptr;
};

} // namespace

std::optional<RegistryEdid> readRegistryEdid(const std::wstring& deviceId)
{
    const size_t modelStart = deviceId.find(L'\\');
    // Example: "MONITOR\AB\X\0001" gives modelStart 7 and modelEnd 10, so the model part is "AB"
    // and driver is "X\0001". An ID with fewer than two backslashes returns nullopt.
    const size_t modelEnd = modelStart == std::wstring::npos ? modelStart : deviceId.find(L'\\', modelStart + 1);
    if (modelEnd == std::wstring::npos)
        return std::nullopt;
    const std::wstring modelKey = kEnumDisplay + deviceId.substr(modelStart + 1, modelEnd - modelStart - 1);
    const std::wstring driver = deviceId.substr(modelEnd + 1);
    const Key model(modelKey);
    if (!model.get())
        return std::nullopt;
    WCHAR name[260];
    for (DWORD i = 0;; ++i) {
        // Reset on each pass, because RegEnumKeyExW reads the buffer size in characters and writes
        // back the name's length.
        DWORD length = static_cast<DWORD>(std::size(name));
        // Any failure, including running out of subkeys, ends the search with nullopt.
        if (RegEnumKeyExW(model.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            return std::nullopt;
        const std::wstring instanceKey = modelKey + L"\\" + std::wstring(name, length);
        const std::optional<std::wstring> instanceDriver = Key(instanceKey).text(L"Driver");
        if (instanceDriver && _wcsicmp(instanceDriver->c_str(), driver.c_str()) == 0)
            return RegistryEdid{instanceKey, Key(instanceKey + L"\\Device Parameters").value(L"EDID", REG_BINARY)};
    }
}

std::wstring hexBytes(const std::vector<BYTE>& bytes)
{
    static const wchar_t kDigits[] = L"0123456789abcdef";
    std::wstring hex;
    for (const BYTE byte : bytes) {
        // Byte 0x3c: 0x3c >> 4 is 3 and 0x3c & 0xF is 12, giving "3c".
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0xF];
    }
    return hex;
}
