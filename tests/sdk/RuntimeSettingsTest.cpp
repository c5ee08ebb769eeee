// The SDK's runtime settings: the table, the hives and keys a setting is sought in, and writes.
#include "support/MachineTest.h"
#include "support/RegistryWriter.h"

#include <RuntimeSettings.h>
#include <SdkApplication.h>

#include <map>
#include <set>
#include <string>

namespace {

using test::writeRegistryText;

constexpr const wchar_t* kApplicationKey = L"Software\\Vellmark\\SDK\\SDK";

class RuntimeSettingsTest : public test::MachineTest {
protected:
    // The display system names its application first; the settings live below its key.
    RuntimeSettingsTest() { SdkApplication::SetName("SDK"); }

    // GetRuntimeString into a buffer of `size` bytes filled with 'x' beforehand.
    std::pair<bool, std::string> get(int key, int size = 64)
    {
        std::string buffer(size + 8, 'x');
        const bool found = GetRuntimeString(key, buffer.data(), size);
        // What lies past the caller's size must stay as it was.
        EXPECT_EQ(buffer.substr(size), std::string(8, 'x'));
        return {found, std::string(buffer.c_str())};
    }
};

TEST_F(RuntimeSettingsTest, TheTableHoldsEachKeyOnceWithItsKindAndScope)
{
    const auto rows = RuntimeSettings();
    ASSERT_EQ(rows.size(), 320u);
    std::set<int> keys;
    std::map<int, int> scopesOfGivenPathRows;
    std::map<int, std::pair<int, int>> otherKinds;
    for (const sRuntimeSetting& row : rows) {
        EXPECT_TRUE(keys.insert(row.key).second) << row.key;
        if (row.kind == 7)
            ++scopesOfGivenPathRows[row.scope];
        else
            otherKinds[row.key] = {row.kind, row.scope};
    }
    EXPECT_EQ(scopesOfGivenPathRows, (std::map<int, int>{{1, 40}, {2, 80}, {3, 195}}));
    EXPECT_EQ(otherKinds, (std::map<int, std::pair<int, int>>{
                              {3058, {8, 1}}, {3059, {9, 1}}, {3060, {10, 1}}, {4000, {5, 1}}, {3280, {11, 2}}}));
    EXPECT_EQ(rows.front().key, 1);
    EXPECT_EQ(rows.back().key, 3299);

    struct Used {
        int key;
        const char* name;
        const char* defaultText;
        int scope;
    };
    for (const Used& used : {Used{3257, "ReEnumCapString", nullptr, 2}, Used{3258, "CurrDispRegPath", "", 2},
                             Used{4024, "WrapperDisplayDriverVersion", "<NONE>", 3},
                             Used{4025, "WrapperPowerConsumptionRegPath", "<NONE>", 2},
                             Used{4026, "WrapperPowerConsumptionTablePointer", "<NONE>", 2}}) {
        const sRuntimeSetting* row = FindRuntimeSetting(used.key);
        ASSERT_NE(row, nullptr) << used.key;
        EXPECT_STREQ(row->name, used.name);
        EXPECT_EQ(row->kind, 7);
        EXPECT_EQ(row->scope, used.scope);
        if (used.defaultText)
            EXPECT_STREQ(row->defaultText, used.defaultText);
        else
            EXPECT_EQ(row->defaultText, nullptr);
    }
    EXPECT_STREQ(FindRuntimeSetting(3059)->defaultText, "GetNumMonitors");
    EXPECT_STREQ(FindRuntimeSetting(3064)->defaultText, "Tune Display");
    EXPECT_EQ(FindRuntimeSetting(2999), nullptr);
}

TEST_F(RuntimeSettingsTest, LookupsByKey)
{
    // Only the machine hive has the driver version (scope 3: user, then machine).
    writeRegistryText(HKEY_LOCAL_MACHINE, kApplicationKey, L"WrapperDisplayDriverVersion", L"31.0.15.3623");
    writeRegistryText(HKEY_CURRENT_USER, kApplicationKey, L"ActivePresetName", L"abcdefghij");
    writeRegistryText(HKEY_CURRENT_USER, kApplicationKey, L"CurrentBrightness", L"abcd");
    // Binary data under a text setting's name is no text.
    test::writeRegistryValue(HKEY_CURRENT_USER, kApplicationKey, L"MB_State", REG_BINARY, {'4', '2', '4', '2'});
    writeRegistryText(HKEY_CURRENT_USER, kApplicationKey, L"HWND", L"1234");

    struct Case {
        int key;
        int size;
        bool found;
        std::string text;
    };
    const Case cases[] = {
        {4025, 64, false, "<NONE>"},         // no value in the user hive: the default
        {4024, 64, true, "31.0.15.3623"},    // found in the machine hive
        {3000, 64, true, "1234"},            // a plain user setting
        {4031, 5, true, "abcd"},             // longer than the buffer: cut and terminated
        {3284, 4, true, "abc"},              // as long as the buffer with its terminator
        {3001, 64, false, ""},               // binary data, no default
        {3001, 1, false, ""},                // room for the terminator only
        {2999, 64, false, "xxxxxxxxxxxxxxx"}, // not in the table: the buffer is left alone
    };
    for (const Case& c : cases) {
        const auto [found, text] = get(c.key, c.size);
        EXPECT_EQ(found, c.found) << c.key;
        if (c.key == 2999)
            EXPECT_EQ(text.substr(0, 15), c.text);
        else
            EXPECT_EQ(text, c.text) << c.key;
    }
}

TEST_F(RuntimeSettingsTest, KindsChooseTheKeyAndKeepItForTheNextLookup)
{
    writeRegistryText(HKEY_LOCAL_MACHINE, L"Software\\Vellmark, Inc.\\Orbelle", L"UseMoveFileEx", L"first");
    writeRegistryText(HKEY_LOCAL_MACHINE, L"Software\\Vellmark\\RPC", L"UseMoveFileEx", L"after rpc");
    writeRegistryText(HKEY_LOCAL_MACHINE, L"Software\\Vellmark\\RPC\\Outgoing", L"Outgoing", L"2");

    // Before any other lookup a kind-5 row is sought in the sub-key the process starts with.
    EXPECT_STREQ(CurrentRuntimeSubKey(), "Software\\Vellmark, Inc.\\Orbelle");
    EXPECT_EQ(get(4000), std::make_pair(true, std::string("first")));

    // A kind-8 row moves to the RPC key (OSD_enable is missing there: no default, false) ...
    EXPECT_EQ(get(3058), std::make_pair(false, std::string()));
    EXPECT_STREQ(CurrentRuntimeSubKey(), "Software\\Vellmark\\RPC");
    // ... and a kind-5 row is then sought there.
    EXPECT_EQ(get(4000), std::make_pair(true, std::string("after rpc")));

    EXPECT_EQ(get(3060), std::make_pair(true, std::string("2")));
    EXPECT_EQ(get(3059), std::make_pair(false, std::string("GetNumMonitors")));
    EXPECT_STREQ(CurrentRuntimeSubKey(), "Software\\Vellmark\\RPC\\Incoming");
    // Kind 11 keeps the key as well, but is no kind SelectRuntimeKey knows.
    EXPECT_FALSE(SelectRuntimeKey(*FindRuntimeSetting(3280), "ignored"));
    EXPECT_STREQ(CurrentRuntimeSubKey(), "Software\\Vellmark\\RPC\\Incoming");
}

TEST_F(RuntimeSettingsTest, AScopeThreeSettingWithoutAMachineKeyTakesItsDefaultAsFound)
{
    EXPECT_EQ(FindRuntimeSetting(3268)->scope, 3);
    EXPECT_EQ(get(3268), std::make_pair(true, std::string("Identify")));
}

TEST_F(RuntimeSettingsTest, WritingCreatesTheApplicationKeyAndRefusesWhatItCannotStore)
{
    ASSERT_EQ(test::readRegistryValue(HKEY_CURRENT_USER, kApplicationKey, L"").first, REG_NONE);
    EXPECT_EQ(SetRuntimeString(4026, "3"), ERROR_SUCCESS);
    const auto [type, data] = test::readRegistryValue(HKEY_CURRENT_USER, kApplicationKey,
                                                      L"WrapperPowerConsumptionTablePointer");
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(test::readRegistryText(HKEY_CURRENT_USER, kApplicationKey, L"WrapperPowerConsumptionTablePointer"), L"3");
    EXPECT_EQ(get(4026), std::make_pair(true, std::string("3")));

    EXPECT_EQ(SetRuntimeString(4026, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(SetRuntimeString(2999, "value"), ERROR_NOT_FOUND);
    // A machine-hive setting is written only by an administrator, as Windows decides.
    EXPECT_EQ(SetRuntimeString(3046, "C:\\Somewhere"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(get(4026), std::make_pair(true, std::string("3")));
}

TEST_F(RuntimeSettingsTest, CapabilitiesFlagAndDisplayPathLiveBelowTheGivenPath)
{
    EXPECT_EQ(SetReEnumCapString(1, "Software\\Vellmark\\Lumeric"), ERROR_SUCCESS);
    const auto [type, data] = test::readRegistryValue(HKEY_CURRENT_USER, L"Software\\Vellmark\\Lumeric", L"ReEnumCapString");
    EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
    EXPECT_EQ(data, (std::vector<BYTE>{1, 0, 0, 0}));

    char path[kCurrDispRegPathCapacity];
    EXPECT_FALSE(GetCurrDispRegPath(path));
    EXPECT_STREQ(path, "");
    writeRegistryText(HKEY_CURRENT_USER, L"Software\\Vellmark\\Lumeric", L"CurrDispRegPath", L"Display\\1");
    EXPECT_TRUE(GetCurrDispRegPath(path));
    EXPECT_STREQ(path, "Display\\1");
}

class UninitialisedSettingsTest : public test::MachineTest {};

TEST_F(UninitialisedSettingsTest, SettingsAreSoughtInTheHiveRoot)
{
    writeRegistryText(HKEY_CURRENT_USER, L"", L"HWND", L"root");
    char text[16] = {};
    EXPECT_TRUE(GetRuntimeString(3000, text, sizeof text));
    EXPECT_STREQ(text, "root");
}

} // namespace
