// The registry as the program sees it: typed values, buffer sizes, the machine hive's rights,
// persistence across a restart and between processes.
#include "support/MachineTest.h"

#include <windows.h>

#include <sim/Registry.h>
#include <sim/SystemProfile.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// SetUp creates this key below HKEY_CURRENT_USER for every RegistryTest.
const wchar_t kProductKey[] = L"Software\\Vellmark\\TAVO Monovue";

// Copies the string's characters together with its terminator, as the bytes a REG_SZ call takes.
std::vector<BYTE> wideData(const std::wstring& text)
{
    std::vector<BYTE> bytes((text.size() + 1) * sizeof(wchar_t));
    std::memcpy(bytes.data(), text.c_str(), bytes.size());
    return bytes;
}

// The DWORD's bytes in the machine's own order.
std::vector<BYTE> dwordData(DWORD value)
{
    std::vector<BYTE> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// The same for a 64-bit REG_QWORD.
std::vector<BYTE> qwordData(ULONGLONG value)
{
    std::vector<BYTE> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

class RegistryTest : public test::MachineTest {
protected:
    // Creates the key, or opens it if it already exists, and the tests write through key_.
    void SetUp() override
    {
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kProductKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr),
                  ERROR_SUCCESS);
    }
    // Closes key_ only when a test has not already closed it and set it to null.
    void TearDown() override
    {
        if (key_)
            RegCloseKey(key_);
    }

    // The machine's registry component, which the tests use to look at stored bytes directly.
    sim::Registry& registry() { return machine().component<sim::Registry>(); }

    HKEY key_ = nullptr;
};

// One row of the round-trip table: the data as the program passes it, and the bytes expected in
// storage.
struct TypedValue {
    const char* what;
    DWORD type;
    std::vector<BYTE> data;
    // The bytes the registry keeps (Windows' layout).
    std::vector<uint8_t> stored;
};

TEST_F(RegistryTest, TypedValuesRoundTripAndKeepWindowsLayout)
{
    // Each row lists the little-endian bytes expected in storage. String rows include their
    // terminator, and the REG_MULTI_SZ row ends with an empty string.
    const TypedValue cases[] = {
        {"REG_SZ", REG_SZ, wideData(L"B\u00e4r"), {'B', 0, 0xE4, 0, 'r', 0, 0, 0}},
        {"REG_SZ beyond the BMP", REG_SZ, wideData(L"\U0001F600"), {0x3D, 0xD8, 0x00, 0xDE, 0, 0}},
        {"empty REG_SZ", REG_SZ, wideData(L""), {0, 0}},
        {"REG_EXPAND_SZ", REG_EXPAND_SZ, wideData(L"%TEMP%\\x"),
         {'%', 0, 'T', 0, 'E', 0, 'M', 0, 'P', 0, '%', 0, '\\', 0, 'x', 0, 0, 0}},
        {"REG_MULTI_SZ", REG_MULTI_SZ, wideData(std::wstring(L"ab\0c\0", 5)), {'a', 0, 'b', 0, 0, 0, 'c', 0, 0, 0, 0, 0}},
        {"REG_DWORD", REG_DWORD, dwordData(0x12345678), {0x78, 0x56, 0x34, 0x12}},
        {"REG_QWORD", REG_QWORD, qwordData(0x0102030405060708ull), {8, 7, 6, 5, 4, 3, 2, 1}},
        {"REG_BINARY", REG_BINARY, {0x00, 0xFF, 0x10}, {0x00, 0xFF, 0x10}},
        {"empty REG_BINARY", REG_BINARY, {}, {}},
    };
    // Every case rewrites the same value, so each round trip replaces the one before it.
    for (const TypedValue& value : cases) {
        SCOPED_TRACE(value.what);
        ASSERT_EQ(RegSetValueExW(key_, L"Value", 0, value.type, value.data.data(), static_cast<DWORD>(value.data.size())),
                  ERROR_SUCCESS);
        // A 64-byte buffer filled with 0xCC. The query writes only the value's bytes and reports
        // their count in size.
        std::vector<BYTE> read(64, 0xCC);
        DWORD type = 0;
        DWORD size = static_cast<DWORD>(read.size());
        ASSERT_EQ(RegQueryValueExW(key_, L"Value", nullptr, &type, read.data(), &size), ERROR_SUCCESS);
        EXPECT_EQ(type, value.type);
        read.resize(size);
        EXPECT_EQ(read, value.data);
        // The lookup uses the name in lower case and is expected to find the value written as
        // "Value".
        const auto stored = registry().value(L"HKCU\\Software\\Vellmark\\TAVO Monovue", L"value");
        ASSERT_TRUE(stored);
        EXPECT_EQ(stored->data, value.stored);
    }
}

TEST_F(RegistryTest, ShortBufferGetsMoreDataWithTheSizeNeeded)
{
    const std::wstring text = L"C:\\Program Files (x86)\\Vellmark";
    ASSERT_EQ(RegSetValueExW(key_, L"Text", 0, REG_SZ, wideData(text).data(), DWORD((text.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    const std::vector<BYTE> blob(100, 7);
    ASSERT_EQ(RegSetValueExW(key_, L"Blob", 0, REG_BINARY, blob.data(), DWORD(blob.size())), ERROR_SUCCESS);

    struct Case {
        const wchar_t* name;
        DWORD bufferSize;
        LONG status;
        DWORD sizeAfter;
    };
    // The string's length plus one for the terminator, in bytes of wchar_t.
    const DWORD textSize = DWORD((text.size() + 1) * sizeof(wchar_t));
    // A buffer one byte short gets ERROR_MORE_DATA and the full size. A missing value gets
    // ERROR_FILE_NOT_FOUND and leaves size as it was.
    const Case cases[] = {
        {L"Text", 0, ERROR_MORE_DATA, textSize},
        {L"Text", textSize - 1, ERROR_MORE_DATA, textSize},
        {L"Text", textSize, ERROR_SUCCESS, textSize},
        {L"Blob", 64, ERROR_MORE_DATA, 100},
        {L"Blob", 100, ERROR_SUCCESS, 100},
        {L"Missing", 64, ERROR_FILE_NOT_FOUND, 64},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bufferSize);
        std::vector<BYTE> buffer(200, 0);
        DWORD size = c.bufferSize;
        // A null type pointer is accepted, because only the data and its size are asked for.
        EXPECT_EQ(RegQueryValueExW(key_, c.name, nullptr, nullptr, buffer.data(), &size), c.status);
        EXPECT_EQ(size, c.sizeAfter);
    }
    // Without a buffer the call only answers the size.
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key_, L"Blob", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 100u);
}

TEST_F(RegistryTest, OneByteDwordReadsBackAsStored)
{
    const BYTE one = 0x2A;
    // Stores a REG_DWORD that is only one byte long.
    ASSERT_EQ(RegSetValueExW(key_, L"Small", 0, REG_DWORD, &one, 1), ERROR_SUCCESS);
    // Preset to all ones, so any byte the query did not write stays visible.
    DWORD value = 0xFFFFFFFF;
    DWORD size = sizeof value;
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueExW(key_, L"Small", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD{REG_DWORD});
    EXPECT_EQ(size, 1u);                // the stored size, not 4
    // On a little-endian machine, only the lowest byte changes, which gives 0xFFFFFF2A.
    EXPECT_EQ(value, 0xFFFFFF2Au);      // only the stored byte is written
    // RegGetValue insists on a real DWORD.
    size = sizeof value;
    EXPECT_EQ(RegGetValueW(key_, nullptr, L"Small", RRF_RT_REG_DWORD, nullptr, &value, &size), ERROR_DATATYPE_MISMATCH);
}

TEST_F(RegistryTest, RegGetValueTerminatesRestrictsAndExpands)
{
    // A string stored without its terminator.
    const std::wstring raw = L"abc";
    // Three characters with no terminator stored.
    ASSERT_EQ(RegSetValueExW(key_, L"Raw", 0, REG_SZ, reinterpret_cast<const BYTE*>(raw.data()), 3 * sizeof(wchar_t)),
              ERROR_SUCCESS);
    wchar_t text[16];
    DWORD size = sizeof text;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, kProductKey, L"Raw", RRF_RT_REG_SZ, nullptr, text, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(text), L"abc");
    // RegGetValueW adds the missing terminator, and the size counts it: four characters.
    EXPECT_EQ(size, 4 * sizeof(wchar_t));
    size = sizeof text;
    // A REG_SZ asked for as a DWORD is refused as an unsupported type, whereas the one-byte DWORD
    // above was a mismatch.
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, kProductKey, L"Raw", RRF_RT_REG_DWORD, nullptr, text, &size),
              ERROR_UNSUPPORTED_TYPE);

    // The variable that the REG_EXPAND_SZ value below refers to.
    SetEnvironmentVariableW(L"MONOVUE_TEST_DIR", L"D:\\data");
    const auto expand = wideData(L"%MONOVUE_TEST_DIR%\\x");
    ASSERT_EQ(RegSetValueExW(key_, L"Expand", 0, REG_EXPAND_SZ, expand.data(), DWORD(expand.size())), ERROR_SUCCESS);
    DWORD type = 0;
    size = sizeof text;
    // With RRF_RT_ANY, an expandable string comes back expanded and is reported as REG_SZ.
    ASSERT_EQ(RegGetValueW(key_, nullptr, L"Expand", RRF_RT_ANY, &type, text, &size), ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(text), L"D:\\data\\x");
    EXPECT_EQ(type, DWORD{REG_SZ});
}

TEST_F(RegistryTest, MachineHiveIsWritableOnlyWhenElevated)
{
    auto& profile = machine().component<sim::SystemProfile>();
    const wchar_t* keyPath = L"SOFTWARE\\Vellmark\\TAVO Monovue";
    const DWORD delay = 500;
    // The order matters: the pass without elevation creates nothing, and the elevated pass then
    // creates the key and TimerDelay, which the checks after the loop read.
    for (bool elevated : {false, true}) {
        SCOPED_TRACE(elevated ? "elevated" : "not elevated");
        profile.setElevated(elevated);
        const LONG expected = elevated ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  expected);
        // The key is only set when creation succeeded, that is, in the elevated pass.
        if (key) {
            EXPECT_EQ(RegSetValueExW(key, L"TimerDelay", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&delay), 4),
                      ERROR_SUCCESS);
            RegCloseKey(key);
        }
        // A value set directly on the hive's root follows the same rule as one set through a
        // created key.
        EXPECT_EQ(RegSetValueExW(HKEY_LOCAL_MACHINE, L"Direct", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&delay), 4),
                  expected);
    }
    // Once the key exists, a user who is not elevated reads it but cannot change it.
    profile.setElevated(false);
    HKEY key = nullptr;
    // Asking for write access is refused when the handle is opened, before any write.
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_SET_VALUE, &key), ERROR_ACCESS_DENIED);
    // Read access with KEY_WOW64_64KEY is granted and reaches the same key.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ | KEY_WOW64_64KEY, &key), ERROR_SUCCESS);
    DWORD value = 0;
    DWORD size = sizeof value;
    EXPECT_EQ(RegQueryValueExW(key, L"TimerDelay", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, delay);
    // A handle opened for reading cannot be used to set, delete or delete the tree.
    EXPECT_EQ(RegSetValueExW(key, L"TimerDelay", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&delay), 4),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueW(key, L"TimerDelay"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, keyPath), ERROR_ACCESS_DENIED);
    RegCloseKey(key);
}

TEST_F(RegistryTest, SettingsSurviveARestartOfTheMachine)
{
    const DWORD mode = 3;
    ASSERT_EQ(RegSetValueExW(key_, L"CurrentMode", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&mode), 4), ERROR_SUCCESS);
    // Closed and set to null before the restart, so TearDown does not close a handle from before
    // the restart.
    RegCloseKey(key_);
    key_ = nullptr;

    sim::Machine::restart();

    DWORD value = 0;
    DWORD size = sizeof value;
    // Read by path after the restart, so nothing from before the restart is used.
    EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, kProductKey, L"CurrentMode", RRF_RT_REG_DWORD, nullptr, &value, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(value, mode);
}

TEST_F(RegistryTest, EnumerationAndKeyInformation)
{
    // Created out of order and in mixed case to test the order of enumeration.
    for (const wchar_t* name : {L"zeta", L"Alpha", L"beta"}) {
        HKEY child = nullptr;
        ASSERT_EQ(RegCreateKeyExW(key_, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr), ERROR_SUCCESS);
        RegCloseKey(child);
    }
    const auto second = wideData(L"second value");
    // "b" is written before "a", and "b" is given two characters' worth of bytes.
    ASSERT_EQ(RegSetValueExW(key_, L"b", 0, REG_SZ, wideData(L"1").data(), 2 * sizeof(wchar_t)), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key_, L"a", 0, REG_SZ, second.data(), DWORD(second.size())), ERROR_SUCCESS);

    std::vector<std::wstring> keys;
    wchar_t name[64];
    // Enumerates until ERROR_NO_MORE_ITEMS. On success, the returned length counts the characters
    // without the terminator.
    for (DWORD i = 0;; ++i) {
        DWORD length = 64;
        const LONG status = RegEnumKeyExW(key_, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(status, ERROR_SUCCESS);
        EXPECT_EQ(length, wcslen(name));
        keys.emplace_back(name);
    }
    // Sub-keys come back ordered without regard to case, not in the order they were created.
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"Alpha", L"beta", L"zeta"}));
    DWORD tooShort = 3;
    // "Alpha" has five characters, so a length of 3 is too short.
    EXPECT_EQ(RegEnumKeyExW(key_, 0, name, &tooShort, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);

    // Values come in the order they were first written.
    DWORD length = 64;
    DWORD type = 0;
    ASSERT_EQ(RegEnumValueW(key_, 0, name, &length, nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(name), L"b");
    length = 64;
    // Only indexes 0 and 1 exist, so index 2 is past the end.
    EXPECT_EQ(RegEnumValueW(key_, 2, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    DWORD subKeys = 0, maxSubKey = 0, values = 0, maxName = 0, maxData = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values, &maxName, &maxData,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 3u);
    // The longest sub-key name, "Alpha", has five characters.
    EXPECT_EQ(maxSubKey, 5u);
    EXPECT_EQ(values, 2u);
    // The longest value name is one character long.
    EXPECT_EQ(maxName, 1u);
    EXPECT_EQ(maxData, second.size()); // the size a query needs
}

TEST_F(RegistryTest, DeletingKeys)
{
    HKEY child = nullptr;
    ASSERT_EQ(RegCreateKeyExW(key_, L"Parent\\Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
              ERROR_SUCCESS);
    // A key that still has a sub-key cannot be deleted by RegDeleteKeyW.
    EXPECT_EQ(RegDeleteKeyW(key_, L"Parent"), ERROR_ACCESS_DENIED); // it still has a sub-key
    // Paths are matched without regard to case.
    EXPECT_EQ(RegDeleteKeyW(key_, L"parent\\CHILD"), ERROR_SUCCESS);
    // The handle to the deleted key no longer reaches anything, not even a new key of its name.
    HKEY again = nullptr;
    // A key with the deleted key's path is created again, but the old handle still refers only to
    // the deleted key.
    ASSERT_EQ(RegCreateKeyExW(key_, L"Parent\\Child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &again, nullptr),
              ERROR_SUCCESS);
    const DWORD one = 1;
    EXPECT_EQ(RegSetValueExW(child, L"x", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_KEY_DELETED);
    RegCloseKey(child);
    RegCloseKey(again);

    EXPECT_EQ(RegDeleteTreeW(key_, L"Parent"), ERROR_SUCCESS);
    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyExW(key_, L"Parent", 0, KEY_READ, &gone), ERROR_FILE_NOT_FOUND);
    // A second delete of the tree finds nothing.
    EXPECT_EQ(RegDeleteTreeW(key_, L"Parent"), ERROR_FILE_NOT_FOUND);
    // A handle value the test never obtained is rejected.
    EXPECT_EQ(RegCloseKey(reinterpret_cast<HKEY>(0x7654)), ERROR_INVALID_HANDLE);
}

TEST_F(RegistryTest, AnsiFormsConvertText)
{
    HKEY sdk = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Vellmark\\SDK", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sdk,
                              nullptr),
              ERROR_SUCCESS);
    const char text[] = "Gr\xC3\xBC\xC3\x9F" "e"; // "Grüße" in UTF-8, the ANSI code page
    // sizeof text includes the terminator, so the stored length counts it too.
    ASSERT_EQ(RegSetValueExA(sdk, "Greeting", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
    wchar_t wide[16];
    DWORD size = sizeof wide;
    // The W form reads back the same text converted to wide characters.
    ASSERT_EQ(RegQueryValueExW(sdk, L"Greeting", nullptr, nullptr, reinterpret_cast<BYTE*>(wide), &size), ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(wide), L"Gr\u00fc\u00dfe");
    char narrow[16];
    size = 4;
    // Four bytes are too few, and the size reported is the ANSI text's byte count, terminator
    // included.
    EXPECT_EQ(RegQueryValueExA(sdk, "Greeting", nullptr, nullptr, reinterpret_cast<BYTE*>(narrow), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, sizeof text);

    // Names and sizes in the A forms count the ANSI text's bytes.
    char name[16];
    DWORD nameLength = sizeof name;
    DWORD type = 0;
    size = sizeof narrow;
    ASSERT_EQ(RegEnumValueA(sdk, 0, name, &nameLength, nullptr, &type, reinterpret_cast<BYTE*>(narrow), &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(name, "Greeting");
    // The returned name length counts the bytes without the terminator.
    EXPECT_EQ(nameLength, 8u);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_STREQ(narrow, text);
    nameLength = 8;
    // A buffer of exactly eight bytes leaves no room for the terminator, so the call reports
    // ERROR_MORE_DATA.
    EXPECT_EQ(RegEnumValueA(sdk, 0, name, &nameLength, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    HKEY child = nullptr;
    ASSERT_EQ(RegCreateKeyExA(sdk, "\xC3\xBC" "ber", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(child);
    DWORD subKeys = 0, maxSubKey = 0, values = 0, maxName = 0, maxData = 0;
    ASSERT_EQ(RegQueryInfoKeyA(sdk, nullptr, nullptr, nullptr, &subKeys, &maxSubKey, nullptr, &values, &maxName,
                               &maxData, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 1u);
    EXPECT_EQ(maxSubKey, 5u); // "über" is five bytes of UTF-8
    EXPECT_EQ(values, 1u);
    EXPECT_EQ(maxName, 8u);
    // The largest data size is counted in ANSI bytes, the same as sizeof text.
    EXPECT_EQ(maxData, sizeof text);
    RegCloseKey(sdk);
}

// Four child processes each write 25 values at the same time into the root of HKEY_CURRENT_USER,
// under names no other child uses.
TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNothing)
{
    constexpr int kProcesses = 4;
    constexpr int kValuesEach = 25;
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int failures = 0;
            for (int i = 0; i < kValuesEach; ++i) {
                // The value encodes its writer and index as p*1000+i, so a value that landed under
                // the wrong name would not match.
                const DWORD value = DWORD(p * 1000 + i);
                const std::wstring name = L"p" + std::to_wstring(p) + L"v" + std::to_wstring(i);
                failures += RegSetValueExW(HKEY_CURRENT_USER, name.c_str(), 0, REG_DWORD,
                                           reinterpret_cast<const BYTE*>(&value), 4) != ERROR_SUCCESS;
            }
            // The exit status is the number of failed writes, so 0 means every write succeeded.
            _exit(failures);
        }
        children.push_back(child);
    }
    // Waiting for every child first ensures that all writes are finished before any value is read.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // Every one of the 100 values must be present with its own number.
    for (int p = 0; p < kProcesses; ++p) {
        for (int i = 0; i < kValuesEach; ++i) {
            const std::wstring name = L"p" + std::to_wstring(p) + L"v" + std::to_wstring(i);
            DWORD value = 0;
            DWORD size = sizeof value;
            ASSERT_EQ(RegQueryValueExW(HKEY_CURRENT_USER, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                                       &size),
                      ERROR_SUCCESS)
                << "lost " << p << "/" << i;
            EXPECT_EQ(value, DWORD(p * 1000 + i));
        }
    }
}

TEST_F(RegistryTest, AProcessKilledWhileWritingLeavesAWholeRegistry)
{
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        const std::vector<BYTE> blob(4096, 0x5A);
        // The child writes 4 KB blobs without end, reusing 50 names, until it is killed.
        for (DWORD i = 0;; ++i) {
            const std::wstring name = L"blob" + std::to_wstring(i % 50);
            RegSetValueExW(HKEY_CURRENT_USER, name.c_str(), 0, REG_BINARY, blob.data(), DWORD(blob.size()));
            // Signals once 21 writes are done, so blob0 was finished before the kill.
            if (i == 20 && write(ready[1], "x", 1) != 1)
                _exit(1);
        }
    }
    close(ready[1]);
    char signal = 0;
    ASSERT_EQ(read(ready[0], &signal, 1), 1);
    close(ready[0]);
    // The kill can land at any point in a write.
    kill(child, SIGKILL); // somewhere in the middle of a write
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    // Every value the child finished is there, whole; nothing was set aside as damaged.
    BYTE blob[4096];
    DWORD size = sizeof blob;
    ASSERT_EQ(RegQueryValueExW(HKEY_CURRENT_USER, L"blob0", nullptr, nullptr, blob, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, sizeof blob);
    EXPECT_EQ(blob[4095], 0x5A);
    // The killed writer's unfinished write did not make the registry set its snapshot aside as
    // damaged.
    EXPECT_FALSE(std::filesystem::exists(machine().root() / "registry" / "registry.dat.damaged"));
    // The next boot clears what the killed writer left behind.
    sim::Machine::restart();
    size = sizeof blob;
    ASSERT_EQ(RegQueryValueExW(HKEY_CURRENT_USER, L"blob0", nullptr, nullptr, blob, &size), ERROR_SUCCESS);
    // After the restart, no temporary file with ".tmp-" in its name is left in the registry
    // directory.
    for (const auto& entry : std::filesystem::directory_iterator(machine().root() / "registry"))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

// Starts the machine from a description that seeds keys below HKLM and the Windows version.
class DescribedRegistryTest : public test::MachineTest {
protected:
    DescribedRegistryTest()
        : MachineTest(1.0, R"(<machine name="seeded">
  <system><windows major="10" minor="0" build="22631"/></system>
  <registry>
    <key path="HKLM\SOFTWARE\Vellmark\TAVO Monovue">
      <value name="Version" type="REG_SZ">2.1.0</value>
      <value name="TimerDelay" type="REG_DWORD">0x1F4</value>
      <value name="Langs" type="REG_MULTI_SZ"><string>de</string><string>fr</string></value>
      <value name="Blob" type="REG_BINARY">01 ff 0a</value>
      <key path="GammaSpline"><value name="PNPID" type="REG_SZ">KWZ1234</value></key>
    </key>
  </registry>
</machine>)")
    {
    }
};

TEST_F(DescribedRegistryTest, SeedsTheDescribedKeysAndTheWindowsVersion)
{
    const wchar_t* product = L"SOFTWARE\\Vellmark\\TAVO Monovue";
    DWORD delay = 0;
    DWORD size = sizeof delay;
    EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, product, L"TimerDelay", RRF_RT_REG_DWORD, nullptr, &delay, &size),
              ERROR_SUCCESS);
    // The hexadecimal DWORD 0x1F4 in the description is read back as 500.
    EXPECT_EQ(delay, 500u);
    wchar_t text[32];
    size = sizeof text;
    EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Vellmark\\TAVO Monovue\\GammaSpline", L"PNPID", RRF_RT_REG_SZ,
                           nullptr, text, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(text), L"KWZ1234");
    size = sizeof text;
    EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, product, L"Langs", RRF_RT_REG_MULTI_SZ, nullptr, text, &size),
              ERROR_SUCCESS);
    // The strings come back in the order described, each terminated, followed by the closing empty
    // string. The size divided by sizeof(wchar_t) gives seven characters.
    EXPECT_EQ(std::wstring(text, size / sizeof(wchar_t)), std::wstring(L"de\0fr\0\0", 7));
    BYTE blob[8];
    size = sizeof blob;
    EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, product, L"Blob", RRF_RT_REG_BINARY, nullptr, blob, &size), ERROR_SUCCESS);
    // The hexadecimal bytes in the description become the value's three bytes.
    EXPECT_EQ(std::vector<BYTE>(blob, blob + size), (std::vector<BYTE>{0x01, 0xFF, 0x0A}));
    size = sizeof text;
    // The Windows build from the description's system element also appears as CurrentBuild.
    EXPECT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", L"CurrentBuild",
                           RRF_RT_REG_SZ, nullptr, text, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::wstring(text), L"22631");
}

} // namespace
