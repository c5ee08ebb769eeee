#include <SettingsStorage.h>
#include <support/MachineTest.h>

#include <sim/DebugOutput.h>
#include <sim/Disk.h>
#include <sim/Registry.h>
#include <sim/SystemProfile.h>

#include <filesystem>

#include <shlobj.h>
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace VMK;

namespace {

// The product's storage: its own key and folder, as the product gives them.
class ProductLikeStorage : public SettingsStorage {
public:
    std::wstring getRegistryPath() override { return L"Software\\Vellmark\\TAVO Monovue"; }
};

class SettingsStorageTest : public test::MachineTest {
protected:
    // Writes a raw value the way another program (or an older version) may have left it.
    static void writeRaw(HKEY hive, const std::wstring& key, const wchar_t* name, DWORD type, const void* data,
                         DWORD size)
    {
        HKEY opened = nullptr;
        ASSERT_EQ(RegCreateKeyExW(hive, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(opened, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(opened);
    }

    static bool keyExists(HKEY hive, const std::wstring& key)
    {
        HKEY opened = nullptr;
        if (RegOpenKeyExW(hive, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) {
            return false;
        }
        RegCloseKey(opened);
        return true;
    }

    static bool folderExists(const std::wstring& folder)
    {
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }

    static std::wstring shellFolder(int csidl)
    {
        WCHAR path[MAX_PATH] = {};
        EXPECT_EQ(SHGetFolderPathW(nullptr, csidl | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
        return path;
    }

    void elevate() { machine().component<sim::SystemProfile>().setElevated(true); }

    ProductLikeStorage storage;
    const std::wstring productKey = L"Software\\Vellmark\\TAVO Monovue";
};

TEST_F(SettingsStorageTest, UserValuesRoundTripUnderTheProductKeyAndItsSubKeys)
{
    for (const wchar_t* subKey : {static_cast<const wchar_t*>(nullptr), L"DEL40F3 (5CD4123)-5"}) {
        SCOPED_TRACE(subKey == nullptr ? "no sub-key" : "sub-key");
        EXPECT_TRUE(storage.setString(0, L"capstring", L"(prot(monitor)vcp(10 12))", subKey));
        EXPECT_TRUE(storage.setDword(1, L"ddc_support", 1, subKey)); // the scope of a setter is ignored
        const BYTE bytes[5] = {1, 2, 0, 4, 5};
        EXPECT_TRUE(storage.setBinary(0, L"blob", bytes, sizeof(bytes), subKey));

        std::wstring text;
        EXPECT_TRUE(storage.getString(0, L"capstring", text, subKey));
        EXPECT_EQ(text, L"(prot(monitor)vcp(10 12))");
        EXPECT_EQ(storage.getDword(0, L"ddc_support", 7, subKey), 1u);
        BYTE read[8];
        DWORD size = sizeof(read);
        EXPECT_TRUE(storage.getBinary(0, L"blob", read, &size, subKey));
        EXPECT_EQ(std::vector<BYTE>(read, read + 8), (std::vector<BYTE>{1, 2, 0, 4, 5, 0, 0, 0}));
        EXPECT_EQ(size, sizeof(read));

        // Setters write the user hive only: nothing arrived in the machine hive.
        EXPECT_EQ(storage.getDword(1, L"ddc_support", 7, subKey), 7u);
    }
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, productKey + L"\\DEL40F3 (5CD4123)-5"));
}

TEST_F(SettingsStorageTest, MachineValuesRoundTripThroughTheFullKeyOperations)
{
    elevate();
    EXPECT_TRUE(storage.setStringAt(1, productKey.c_str(), L"AppPath", L"C:\\Program Files (x86)\\Monovue"));
    EXPECT_TRUE(storage.setDwordAt(1, productKey.c_str(), L"TimerDelay", 1500));

    std::wstring text;
    DWORD number = 0;
    EXPECT_TRUE(storage.getStringAt(1, productKey.c_str(), L"AppPath", text));
    EXPECT_EQ(text, L"C:\\Program Files (x86)\\Monovue");
    EXPECT_TRUE(storage.getDwordAt(1, productKey.c_str(), L"TimerDelay", number));
    EXPECT_EQ(number, 1500u);
    // The plain getters read the same values with scope 1, and the user hive has none of them.
    EXPECT_TRUE(storage.getString(1, L"AppPath", text));
    EXPECT_EQ(storage.getDword(1, L"TimerDelay", 0), 1500u);
    EXPECT_EQ(storage.getDword(0, L"TimerDelay", 0), 0u);
    EXPECT_FALSE(storage.getDwordAt(0, productKey.c_str(), L"TimerDelay", number));
}

TEST_F(SettingsStorageTest, MachineWritesWithoutAdministratorRightsFail)
{
    EXPECT_FALSE(storage.setDwordAt(1, productKey.c_str(), L"TimerDelay", 1500));
    DWORD number = 99;
    EXPECT_FALSE(storage.getDwordAt(1, productKey.c_str(), L"TimerDelay", number));
    EXPECT_EQ(number, 99u);
}

// Each setter leaves the registry's status as the thread's last error, the success of a write
// too, so that the reason of a refusal never comes from an earlier call.
TEST_F(SettingsStorageTest, EverySetterLeavesTheRegistrysStatusAsTheLastError)
{
    const BYTE bytes[2] = {1, 2};
    const struct {
        const char* setter;
        std::function<bool()> write;
    } setters[] = {
        {"setString", [&] { return storage.setString(0, L"Messaging", L"1"); }},
        {"setDword", [&] { return storage.setDword(0, L"GuiSize", 2, L"sub"); }},
        {"setBinary", [&] { return storage.setBinary(0, L"blob", bytes, sizeof(bytes)); }},
        {"setStringAt", [&] { return storage.setStringAt(0, productKey.c_str(), L"Messaging", L"0"); }},
        {"setDwordAt", [&] { return storage.setDwordAt(0, productKey.c_str(), L"GuiSize", 3); }},
    };
    sim::Registry& registry = machine().component<sim::Registry>();
    for (const auto& setter : setters) {
        SCOPED_TRACE(setter.setter);
        registry.refuseChanges(true);
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(setter.write());
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANTWRITE));
        registry.refuseChanges(false);
        SetLastError(ERROR_FILE_NOT_FOUND);
        EXPECT_TRUE(setter.write());
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    }
    // Refused before the registry is asked, and by the hive.
    EXPECT_FALSE(storage.setBinary(0, L"blob", nullptr, 4));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(storage.setDwordAt(1, productKey.c_str(), L"TimerDelay", 1500));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(SettingsStorageTest, ReadingTheUserHiveCreatesTheProductKeyAndAnswersTheFallback)
{
    ASSERT_FALSE(keyExists(HKEY_CURRENT_USER, productKey));
    EXPECT_EQ(storage.getDword(0, L"Messaging", 1), 1u);
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, productKey));
    // The machine hive's key is only read, never created.
    SettingsStorage framework;
    EXPECT_EQ(framework.getDword(1, L"TimerDelay", 1000), 1000u);
    EXPECT_FALSE(keyExists(HKEY_LOCAL_MACHINE, framework.getRegistryPath()));
}

TEST_F(SettingsStorageTest, GettersAnswerOnlyForValuesOfTheirType)
{
    const DWORD number = 5;
    const wchar_t text[] = L"5";
    const BYTE bytes[4] = {5, 0, 0, 0};
    writeRaw(HKEY_CURRENT_USER, productKey, L"number", REG_DWORD, &number, sizeof(number));
    writeRaw(HKEY_CURRENT_USER, productKey, L"text", REG_SZ, text, sizeof(text));
    writeRaw(HKEY_CURRENT_USER, productKey, L"bytes", REG_BINARY, bytes, sizeof(bytes));

    std::wstring out = L"untouched";
    EXPECT_FALSE(storage.getString(0, L"number", out));
    EXPECT_FALSE(storage.getString(0, L"bytes", out));
    EXPECT_EQ(out, L"untouched");
    EXPECT_EQ(storage.getDword(0, L"text", 42), 42u);
    EXPECT_EQ(storage.getDword(0, L"bytes", 42), 42u);
    DWORD size = 0;
    EXPECT_FALSE(storage.getBinary(0, L"number", nullptr, &size));
    DWORD at = 42;
    EXPECT_FALSE(storage.getDwordAt(0, productKey.c_str(), L"text", at));
    EXPECT_FALSE(storage.getStringAt(0, productKey.c_str(), L"number", out));
    EXPECT_EQ(at, 42u);
    EXPECT_EQ(out, L"untouched");
}

TEST_F(SettingsStorageTest, AValueOfTheWrongTypeOrSizeIsLoggedOnceForTheProcess)
{
    SetEnvironmentVariableW(L"PRINTD", L"C:\\ProgramData\\monovue.log");
    const DWORD number = 5;
    const wchar_t text[] = L"5";
    const BYTE three[3] = {5, 0, 0};
    const std::vector<BYTE> big(100, 0x5A);
    writeRaw(HKEY_CURRENT_USER, productKey, L"number", REG_DWORD, &number, sizeof(number));
    writeRaw(HKEY_CURRENT_USER, productKey, L"text", REG_SZ, text, sizeof(text));
    writeRaw(HKEY_CURRENT_USER, productKey, L"three bytes", REG_DWORD, three, sizeof(three));
    writeRaw(HKEY_CURRENT_USER, productKey, L"big", REG_BINARY, big.data(), static_cast<DWORD>(big.size()));
    ASSERT_TRUE(storage.setStringAt(0, productKey.c_str(), L"long", std::wstring(350, L'x')));
    for (int round = 0; round < 2; ++round) {
        std::wstring out;
        DWORD at = 0;
        std::vector<BYTE> buffer(64);
        DWORD size = 64;
        EXPECT_EQ(storage.getDword(0, L"text", 42), 42u);
        EXPECT_FALSE(storage.getDwordAt(0, productKey.c_str(), L"text", at));
        EXPECT_EQ(storage.getDword(0, L"three bytes", 42), 42u);
        EXPECT_FALSE(storage.getString(0, L"number", out));
        EXPECT_FALSE(storage.getBinary(0, L"big", buffer.data(), &size));
        EXPECT_FALSE(storage.getStringAt(0, productKey.c_str(), L"long", out));
        EXPECT_EQ(storage.getDword(0, L"missing", 42), 42u); // nothing to say about a value that is not there
    }
    const std::wstring place = L"Settings: the value HKCU\\" + productKey + L"\\";
    const std::vector<std::wstring> expected = {
        place + L"text: is of type 1, not a DWORD; it is not used\n",
        place + L"three bytes: holds 3 bytes, not 4; it is not used\n",
        place + L"number: is of type 4, not text; it is not used\n",
        place + L"big: holds 100 bytes, more than 64; it is not used\n",
        place + L"long: holds 351 characters, more than 300; it is not used\n",
    };
    EXPECT_EQ(machine().debugOutput().lines(), expected);
}

TEST_F(SettingsStorageTest, TextValuesReadHonestly)
{
    // An empty value, with or without its null character, is an empty text, not whatever the
    // caller held before.
    ASSERT_TRUE(storage.setString(0, L"empty", L""));
    writeRaw(HKEY_CURRENT_USER, productKey, L"no bytes", REG_SZ, L"", 0);
    std::wstring out;
    for (const wchar_t* name : {L"empty", L"no bytes"}) {
        out = L"stale";
        EXPECT_TRUE(storage.getString(0, name, out));
        EXPECT_EQ(out, L"");
    }

    // A value stored without its null character gives all its characters.
    const wchar_t unterminated[] = {L'a', L'b', L'c'};
    writeRaw(HKEY_CURRENT_USER, productKey, L"raw", REG_SZ, unterminated, sizeof(unterminated));
    EXPECT_TRUE(storage.getString(0, L"raw", out));
    EXPECT_EQ(out, L"abc");
    // A missing value leaves the caller's text alone.
    out = L"default";
    EXPECT_FALSE(storage.getString(0, L"missing", out));
    EXPECT_EQ(out, L"default");
}

TEST_F(SettingsStorageTest, BinaryValuesMustFitTheCallersBuffer)
{
    std::vector<BYTE> value(100, 0x5A);
    ASSERT_TRUE(storage.setBinary(0, L"big", value.data(), static_cast<DWORD>(value.size())));
    std::vector<BYTE> buffer(64, 0xEE);
    DWORD size = 64;
    EXPECT_FALSE(storage.getBinary(0, L"big", buffer.data(), &size));
    EXPECT_EQ(buffer, std::vector<BYTE>(64, 0));
    EXPECT_EQ(size, 64u);

    std::vector<BYTE> large(1540, 1);
    ASSERT_TRUE(storage.setBinary(0, L"large", large.data(), static_cast<DWORD>(large.size())));
    size = 0;
    EXPECT_TRUE(storage.getBinary(0, L"large", nullptr, &size));
    EXPECT_EQ(size, 1540u);

    EXPECT_FALSE(storage.setBinary(0, L"nothing", nullptr, 4));
    EXPECT_FALSE(storage.setBinary(0, L"nothing", value.data(), 0));
}

TEST_F(SettingsStorageTest, FullKeyTextIsLimitedTo300Characters)
{
    const std::wstring key = productKey + L"\\Limits";
    ASSERT_TRUE(storage.setStringAt(0, key.c_str(), L"fits", std::wstring(299, L'x')));
    ASSERT_TRUE(storage.setStringAt(0, key.c_str(), L"long", std::wstring(350, L'x')));
    std::wstring out = L"untouched";
    EXPECT_FALSE(storage.getStringAt(0, key.c_str(), L"long", out));
    EXPECT_EQ(out, L"untouched");
    EXPECT_TRUE(storage.getStringAt(0, key.c_str(), L"fits", out));
    EXPECT_EQ(out, std::wstring(299, L'x'));
}

TEST_F(SettingsStorageTest, ASubKeyOfTwoLevelsIsTheKeyTheFullKeyOperationsName)
{
    // Each monitor's key is "<model>\<serial>" below the product key.
    const std::wstring monitorKey = productKey + L"\\DEL40EE\\J42MC774133I";
    ASSERT_TRUE(storage.setStringAt(0, monitorKey.c_str(), L"dp_partition", L"3"));
    std::wstring text;
    EXPECT_TRUE(storage.getString(0, L"dp_partition", text, L"DEL40EE\\J42MC774133I"));
    EXPECT_EQ(text, L"3");

    ASSERT_TRUE(storage.setDword(0, L"TemplateType", 2, L"DEL40EE\\J42MC774133I"));
    DWORD number = 0;
    EXPECT_TRUE(storage.getDwordAt(0, monitorKey.c_str(), L"TemplateType", number));
    EXPECT_EQ(number, 2u);
    EXPECT_FALSE(keyExists(HKEY_CURRENT_USER, productKey + L"\\DEL40EE_J42MC774133I"));
}

TEST_F(SettingsStorageTest, ASubKeyFromMonitorTextStaysBelowTheProductKey)
{
    const wchar_t* hostile = L"..\\..\\..\\Microsoft\\Windows\\CurrentVersion\\Run";
    std::wstring out;
    ASSERT_TRUE(storage.setString(0, L"PivotEnabled", L"1", hostile));
    EXPECT_FALSE(storage.getStringAt(0, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", L"PivotEnabled", out));
    EXPECT_TRUE(keyExists(HKEY_CURRENT_USER, productKey + L"\\__\\__\\__\\Microsoft\\Windows\\CurrentVersion\\Run"));
    EXPECT_TRUE(storage.getString(0, L"PivotEnabled", out, hostile));
    EXPECT_EQ(out, L"1");
}

TEST_F(SettingsStorageTest, FoldersAreMadeLevelByLevelUnderTheShellsFolders)
{
    std::wstring folder;
    storage.getFolder(2, folder);
    EXPECT_EQ(folder, shellFolder(CSIDL_APPDATA) + L"\\Vellmark\\Lumeric\\2.0");
    EXPECT_TRUE(folderExists(folder));

    storage.getFolder(1, folder);
    EXPECT_EQ(folder, shellFolder(CSIDL_COMMON_APPDATA) + L"\\Vellmark\\Lumeric\\2.0");
    EXPECT_TRUE(folderExists(folder));

    storage.getFolder(4, folder);
    EXPECT_EQ(folder, shellFolder(CSIDL_COMMON_APPDATA) + L"\\Vellmark\\Tintwell\\shared");
    EXPECT_TRUE(folderExists(folder));

    storage.getFolder(5, folder);
    EXPECT_EQ(folder, shellFolder(CSIDL_DESKTOPDIRECTORY));
}

// The machine-wide folders hold files that every user writes (a monitor's gamma setting is one
// file whoever set it last): the levels the program makes there let every local user replace
// what another wrote. The machine shows that access as the host folder's write access for others.
TEST_F(SettingsStorageTest, MachineWideFoldersMadeByTheProgramLetEveryUserWriteThem)
{
    auto othersMayWrite = [this](const std::wstring& folder) {
        const std::optional<std::filesystem::path> host = machine().component<sim::Disk>().hostPath(folder);
        return host && (std::filesystem::status(*host).permissions() & std::filesystem::perms::others_write) !=
                           std::filesystem::perms::none;
    };
    std::wstring folder;
    storage.getFolder(1, folder);
    EXPECT_TRUE(othersMayWrite(folder));
    EXPECT_TRUE(othersMayWrite(shellFolder(CSIDL_COMMON_APPDATA) + L"\\Vellmark"));
    storage.getFolder(4, folder);
    EXPECT_TRUE(othersMayWrite(folder));
    // The user's own folder stays the user's.
    storage.getFolder(2, folder);
    EXPECT_FALSE(othersMayWrite(folder));
}

TEST_F(SettingsStorageTest, TheProgramFolderHasNoTrailingBackslash)
{
    WCHAR program[MAX_PATH] = {};
    ASSERT_NE(GetModuleFileNameW(nullptr, program, MAX_PATH), 0u);
    std::wstring expected = program;
    expected.resize(expected.rfind(L'\\'));

    std::wstring folder;
    storage.getFolder(0, folder);
    EXPECT_EQ(folder, expected);
    EXPECT_NE(folder.back(), L'\\');
}

} // namespace
