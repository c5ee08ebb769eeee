// The system profile a program reads: versions, architecture, languages, names and version
// resources, as the machine description sets them.
#include "support/MachineTest.h"

#include <windows.h>
#include <lm.h>

#include <string>

namespace {

// Holds a description and the values the version calls must report for it. wow64 is the answer
// IsWow64Process must give.
struct Profile {
    const char* description;
    DWORD major, minor, build;
    WORD servicePack;
    BOOL wow64;
};

class SystemProfileTest : public test::MachineTest {};

TEST_F(SystemProfileTest, VersionsAndArchitectureFollowTheDescription)
{
    // The x64 description expects IsWow64Process to report TRUE and the x86 one FALSE. Only the
    // x86 one gives a service pack.
    const Profile cases[] = {
        {R"(<machine name="w11"><system architecture="x64"><windows major="10" minor="0" build="22631"/></system></machine>)",
         10, 0, 22631, 0, TRUE},
        {R"(<machine name="w7"><system architecture="x86"><windows major="6" minor="1" build="7601" service-pack="1"/></system></machine>)",
         6, 1, 7601, 1, FALSE},
    };
    for (const Profile& c : cases) {
        SCOPED_TRACE(c.description);
        // Each case gets its own machine for the length of the loop body.
        test::ScopedMachine machine(1.0, c.description);
        OSVERSIONINFOEXW version{};
        // The size of the EX structure lets GetVersionExW fill in the service pack fields. The
        // call itself takes the base type, hence the cast.
        version.dwOSVersionInfoSize = sizeof version;
        ASSERT_TRUE(GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version)));
        EXPECT_EQ(version.dwMajorVersion, c.major);
        EXPECT_EQ(version.dwMinorVersion, c.minor);
        EXPECT_EQ(version.dwBuildNumber, c.build);
        EXPECT_EQ(version.wServicePackMajor, c.servicePack);
        EXPECT_EQ(version.dwPlatformId, DWORD{VER_PLATFORM_WIN32_NT});

        // The way programs reach RtlGetVersion: by name, from ntdll.
        using RtlGetVersionFunction = NTSTATUS(WINAPI*)(PRTL_OSVERSIONINFOW);
        const auto rtlGetVersion =
            reinterpret_cast<RtlGetVersionFunction>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion"));
        ASSERT_NE(rtlGetVersion, nullptr);
        // Only the build number is compared here; the other fields are checked through
        // GetVersionExW above.
        RTL_OSVERSIONINFOW rtl{};
        rtl.dwOSVersionInfoSize = sizeof rtl;
        EXPECT_EQ(rtlGetVersion(&rtl), STATUS_SUCCESS);
        EXPECT_EQ(rtl.dwBuildNumber, c.build);

        // NetWkstaGetInfo allocates the buffer, and the caller frees it with NetApiBufferFree.
        LPBYTE buffer = nullptr;
        ASSERT_EQ(NetWkstaGetInfo(nullptr, 100, &buffer), DWORD{NERR_Success});
        const auto* info = reinterpret_cast<WKSTA_INFO_100*>(buffer);
        EXPECT_EQ(info->wki100_ver_major, c.major);
        EXPECT_EQ(info->wki100_ver_minor, c.minor);
        EXPECT_EQ(info->wki100_platform_id, DWORD{PLATFORM_ID_NT});
        EXPECT_STREQ(info->wki100_langroup, L"WORKGROUP");
        EXPECT_EQ(NetApiBufferFree(buffer), DWORD{NERR_Success});
        // Neither description sets names, so level 102 must report DESKTOP-PC and WORKGROUP, with
        // no lanroot.
        ASSERT_EQ(NetWkstaGetInfo(nullptr, 102, &buffer), DWORD{NERR_Success});
        const auto* detail = reinterpret_cast<WKSTA_INFO_102*>(buffer);
        EXPECT_EQ(detail->wki102_ver_major, c.major);
        EXPECT_EQ(detail->wki102_ver_minor, c.minor);
        EXPECT_EQ(detail->wki102_platform_id, DWORD{PLATFORM_ID_NT});
        EXPECT_STREQ(detail->wki102_computername, L"DESKTOP-PC");
        EXPECT_STREQ(detail->wki102_langroup, L"WORKGROUP");
        EXPECT_EQ(detail->wki102_lanroot, nullptr);
        EXPECT_EQ(NetApiBufferFree(buffer), DWORD{NERR_Success});
        // Level 101 is not served and returns ERROR_INVALID_LEVEL.
        EXPECT_EQ(NetWkstaGetInfo(nullptr, 101, &buffer), DWORD{ERROR_INVALID_LEVEL});

        // Starting at -1, neither TRUE nor FALSE, makes a value the call never wrote fail the
        // check.
        BOOL wow64 = -1;
        ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
        EXPECT_EQ(wow64, c.wow64);
    }
}

TEST_F(SystemProfileTest, VerifyVersionInfoComparesMajorMinorAndServicePackTogether)
{
    test::ScopedMachine machine(
        1.0, R"(<machine name="w7"><system><windows major="6" minor="1" build="7601" service-pack="1"/></system></machine>)");
    struct Case {
        DWORD major, minor;
        WORD servicePack;
        BOOL met;
    };
    // With GREATER_EQUAL on all three fields, they are compared as one version against 6.1 SP1,
    // not each on its own. So 5.9 SP9 is met because major 6 beats 5. 6.1 SP2 fails on the service
    // pack, and 6.2 fails on the minor version.
    const Case cases[] = {
        {6, 0, 0, TRUE}, {6, 1, 0, TRUE}, {6, 1, 1, TRUE}, {6, 1, 2, FALSE}, {5, 9, 9, TRUE}, {6, 2, 0, FALSE},
        {10, 0, 0, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.major << "." << c.minor << " sp" << c.servicePack);
        OSVERSIONINFOEXW wanted{};
        wanted.dwOSVersionInfoSize = sizeof wanted;
        wanted.dwMajorVersion = c.major;
        wanted.dwMinorVersion = c.minor;
        wanted.wServicePackMajor = c.servicePack;
        DWORDLONG mask = 0;
        VER_SET_CONDITION(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
        VER_SET_CONDITION(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
        VER_SET_CONDITION(mask, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
        EXPECT_EQ(VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, mask), c.met);
        // A requirement that is not met must also set ERROR_OLD_WIN_VERSION.
        if (!c.met)
            EXPECT_EQ(GetLastError(), DWORD{ERROR_OLD_WIN_VERSION});
    }
}

TEST_F(SystemProfileTest, LanguagesAndNames)
{
    test::ScopedMachine machine(1.0, R"(<machine name="de">
  <system computer-name="BUERO-PC" workgroup="BUERO"><language user="0x0807" system="0x0407" ui="0x0407"/></system>
</machine>)");
    EXPECT_EQ(GetUserDefaultLangID(), 0x0807);
    EXPECT_EQ(GetSystemDefaultLangID(), 0x0407);
    EXPECT_EQ(GetUserDefaultUILanguage(), 0x0407);
    // PRIMARYLANGID keeps the low ten bits of 0x0807, that is 0x07.
    EXPECT_EQ(PRIMARYLANGID(GetUserDefaultLangID()), LANG_GERMAN);

    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1];
    // BUERO-PC has 8 characters, so a size of 4 fails with ERROR_BUFFER_OVERFLOW and returns 9,
    // which counts the terminator. The retry with 9 succeeds and returns 8, which does not.
    DWORD size = 4;
    EXPECT_FALSE(GetComputerNameW(name, &size));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_BUFFER_OVERFLOW});
    EXPECT_EQ(size, 9u);
    ASSERT_TRUE(GetComputerNameW(name, &size));
    EXPECT_EQ(size, 8u);
    EXPECT_STREQ(name, L"BUERO-PC");
}

TEST_F(SystemProfileTest, VersionResourcesOfTheMachinesFiles)
{
    test::ScopedMachine machine(1.0, R"(<machine name="versions">
  <disk>
    <file path="C:\Windows\System32\drivers\display.dll">
      <version file="31.0.101.4502" product="31.0.101.4502">
        <translation language="0x0409" code-page="1200">
          <text name="ProductName">Display Driver</text>
          <text name="FileVersion">31.0.101.4502</text>
        </translation>
        <translation language="0x0407" code-page="1252">
          <text name="ProductName">Anzeigetreiber</text>
        </translation>
      </version>
    </file>
    <file path="C:\Windows\System32\plain.dll"><string id="1">no version</string></file>
  </disk>
</machine>)");
    // DRIVERS differs in case from the description's path, so the lookup must ignore case.
    const wchar_t* path = L"C:\\Windows\\System32\\DRIVERS\\display.dll";
    // It starts at 1 so that the check sees the call set it to 0.
    DWORD handle = 1;
    const DWORD size = GetFileVersionInfoSizeW(path, &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(handle, 0u);
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root query returns the fixed block. For 31.0.101.4502, the high word of the MS half is
    // 31 and the low word of the LS half is 4502.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<LPVOID*>(&fixed), &length));
    EXPECT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, DWORD(VS_FFI_SIGNATURE));
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), 31);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionLS), 4502);

    DWORD* translations = nullptr;
    // There are two translations of 4 bytes each, each with the code page in the high word and the
    // language in the low word. For example, 1200 is 0x04B0, giving 0x04B00409.
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<LPVOID*>(&translations), &length));
    ASSERT_EQ(length, 8u);
    EXPECT_EQ(translations[0], 0x04B00409u);
    EXPECT_EQ(translations[1], 0x04E40407u);

    struct Case {
        const wchar_t* query;
        const wchar_t* value; // null: not found
    };
    // Each key is the language followed by the code page in hex, and both it and the value name
    // match in any case. The German table has only ProductName, and language 0411 has no table at
    // all.
    const Case cases[] = {
        {L"\\StringFileInfo\\040904b0\\ProductName", L"Display Driver"},
        {L"\\StringFileInfo\\040704E4\\productname", L"Anzeigetreiber"},
        {L"\\StringFileInfo\\040904b0\\FileVersion", L"31.0.101.4502"},
        {L"\\StringFileInfo\\040704e4\\FileVersion", nullptr},
        {L"\\StringFileInfo\\041104b0\\ProductName", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.query);
        wchar_t* text = nullptr;
        const BOOL found = VerQueryValueW(block.data(), c.query, reinterpret_cast<LPVOID*>(&text), &length);
        EXPECT_EQ(found != FALSE, c.value != nullptr);
        if (found && c.value) {
            EXPECT_STREQ(text, c.value);
            // The length counts characters including the terminator, so "Display Driver" gives 15.
            EXPECT_EQ(length, wcslen(c.value) + 1);
        }
    }

    // A file with only a string resource gives ERROR_RESOURCE_TYPE_NOT_FOUND, and a missing file
    // gives ERROR_FILE_NOT_FOUND. A null handle pointer is accepted.
    EXPECT_EQ(GetFileVersionInfoSizeW(L"C:\\Windows\\System32\\plain.dll", nullptr), 0u);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_RESOURCE_TYPE_NOT_FOUND});
    EXPECT_EQ(GetFileVersionInfoSizeW(L"C:\\Windows\\System32\\missing.dll", nullptr), 0u);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});
}

} // namespace
