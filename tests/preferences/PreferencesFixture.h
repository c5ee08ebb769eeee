#pragma once
// The preferences plug-in on a bus-only product that stores its settings under the program's
// key, with a record of the data events it publishes.
#include "support/BusProduct.h"
#include "support/MachineTest.h"

#include <DataEventArgs.h>
#include <IDataEvent.h>
#include <PreferencePlugin.h>
#include <SettingsStorage.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test {

constexpr const wchar_t* kProgramFolder = L"C:\\Program Files (x86)\\Vellmark\\TAVO Monovue";
constexpr const wchar_t* kDesktop = L"C:\\Users\\User\\Desktop";

class SettingsProduct : public BusProduct, public VMK::SettingsStorage {
public:
    std::wstring getRegistryPath() override { return L"Software\\Vellmark\\TAVO Monovue"; }
};

class DataEventRecorder : public VMK::IDataEvent {
public:
    void onDataEvent(int, VMK::DataEventArgs* args) override { keys.push_back(args->key); }
    void onDataEvent2(int, VMK::DataEventArgs*) override {}
    std::vector<std::wstring> keys;
};

class PreferencesTest : public MachineTest {
protected:
    explicit PreferencesTest(std::string description = {});
    ~PreferencesTest() override;

    // Constructs and initialises the plug-in (as the product's builder and start do).
    VMK::PreferencePlugin& start();
    VMK::PreferencePlugin& plugin() { return *plugin_; }

    // A text value of the user's program key; nullopt when absent.
    static std::optional<std::wstring> userValue(const wchar_t* name);
    static void setUserValue(const wchar_t* name, const std::wstring& value);
    // The program's value under the Run key of `hive` (the machine's by default); nullopt when absent.
    static std::optional<std::wstring> runValue(HKEY hive = HKEY_LOCAL_MACHINE);
    // A Run value as an installer (for the machine) or another program left it, a REG_SZ or a
    // REG_EXPAND_SZ; null: none.
    void putRunValue(HKEY hive, const wchar_t* command, DWORD type = REG_SZ);
    void setElevated(bool elevated);

    SettingsProduct product;
    DataEventRecorder events;

private:
    std::unique_ptr<VMK::PreferencePlugin> plugin_;
};

} // namespace test
