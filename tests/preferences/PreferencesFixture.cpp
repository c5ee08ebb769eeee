/*
 * Sets up and tears down the preferences plug-in for each test, and reads and writes the registry
 * values the plug-in looks at. The constructor registers the event recorder before any plug-in
 * exists, and `start` builds and initialises one. Run values are written with elevation raised for
 * the write only, so the test's own elevation is left as it was.
 */
#include "PreferencesFixture.h"

#include "support/RegistryText.h"
#include "support/RegistryWriter.h"

#include <sim/SystemProfile.h>

#include <IPlugin.h>

#include <windows.h>

namespace test {
namespace {

constexpr const wchar_t* kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

} // namespace

PreferencesTest::PreferencesTest(std::string description) : MachineTest(kFast, std::move(description))
{
    // Registered before `start`, so events published during `init` are already recorded.
    product.addListener(2, VMK::kPreferencePluginId, &events);
}

PreferencesTest::~PreferencesTest()
{
    // The plug-in is destroyed while the recorder is still registered; the listener is removed
    // only afterwards.
    plugin_.reset();
    product.removeListener(2, VMK::kPreferencePluginId, &events);
}

VMK::PreferencePlugin& PreferencesTest::start()
{
    // A second call replaces the earlier plug-in, which is destroyed by the assignment.
    plugin_ = std::make_unique<VMK::PreferencePlugin>(&product);
    plugin_->init();
    return *plugin_;
}

std::optional<std::wstring> PreferencesTest::userValue(const wchar_t* name)
{
    return registryText(HKEY_CURRENT_USER, L"Software\\Vellmark\\TAVO Monovue", name);
}

void PreferencesTest::setUserValue(const wchar_t* name, const std::wstring& value)
{
    writeRegistryText(HKEY_CURRENT_USER, L"Software\\Vellmark\\TAVO Monovue", name, value);
}

std::optional<std::wstring> PreferencesTest::runValue(HKEY hive)
{
    return registryText(hive, kRunKey, L"TAVO Monovue");
}

void PreferencesTest::putRunValue(HKEY hive, const wchar_t* command, DWORD type)
{
    // The current elevation is saved so it can be put back once the value is written or deleted.
    const bool wasElevated = machine().component<sim::SystemProfile>().elevated();
    setElevated(true);
    if (command != nullptr) {
        const auto* bytes = reinterpret_cast<const BYTE*>(command);
        // The byte count includes the terminating null: for L"a.exe" it is (5 + 1) * 2 = 12 bytes.
        writeRegistryValue(hive, kRunKey, L"TAVO Monovue", type,
                           std::vector<BYTE>(bytes, bytes + (wcslen(command) + 1) * sizeof(WCHAR)));
    } else {
        HKEY key = nullptr;
        // If the Run key cannot be opened there is nothing to delete, and the failure is ignored.
        if (RegOpenKeyExW(hive, kRunKey, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
            RegDeleteValueW(key, L"TAVO Monovue");
            RegCloseKey(key);
        }
    }
    setElevated(wasElevated);
}

void PreferencesTest::setElevated(bool elevated)
{
    machine().component<sim::SystemProfile>().setElevated(elevated);
}

} // namespace test
