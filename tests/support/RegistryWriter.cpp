#include "support/RegistryWriter.h"

#include <gtest/gtest.h>

#include <sim/Machine.h>
#include <sim/SystemProfile.h>

namespace test {

void writeRegistryValue(HKEY hive, const std::wstring& keyPath, const std::wstring& name, DWORD type,
                        const std::vector<BYTE>& data)
{
    auto& profile = sim::Machine::current().component<sim::SystemProfile>();
    const bool wasElevated = profile.elevated();
    profile.setElevated(true);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(hive, keyPath.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, name.c_str(), 0, type, data.data(), static_cast<DWORD>(data.size())), ERROR_SUCCESS);
    RegCloseKey(key);
    profile.setElevated(wasElevated);
}

void writeRegistryText(HKEY hive, const std::wstring& keyPath, const std::wstring& name, const std::wstring& text)
{
    const auto* bytes = reinterpret_cast<const BYTE*>(text.c_str());
    writeRegistryValue(hive, keyPath, name, REG_SZ, std::vector<BYTE>(bytes, bytes + (text.size() + 1) * sizeof(WCHAR)));
}

std::pair<DWORD, std::vector<BYTE>> readRegistryValue(HKEY hive, const std::wstring& keyPath, const std::wstring& name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(hive, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {REG_NONE, {}};
    DWORD type = REG_NONE;
    DWORD size = 0;
    std::vector<BYTE> data;
    if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
        data.resize(size);
        RegQueryValueExW(key, name.c_str(), nullptr, &type, data.data(), &size);
    } else {
        type = REG_NONE;
    }
    RegCloseKey(key);
    return {type, data};
}

std::wstring readRegistryText(HKEY hive, const std::wstring& keyPath, const std::wstring& name)
{
    const auto [type, data] = readRegistryValue(hive, keyPath, name);
    if (type != REG_SZ)
        return L"<missing>";
    return std::wstring(reinterpret_cast<const WCHAR*>(data.data()));
}

} // namespace test
