// Libraries the machine provides, and resources of the program and of language libraries.
#include "support/MachineTest.h"

#include <windows.h>

#include "modules/Icon.h"

#include <sim/Disk.h>
#include <sim/Modules.h>
#include <sim/ResourceFile.h>

#include <string>

namespace {

constexpr const char* kMachine = R"(<machine name="languages">
  <system program="C:\Program Files (x86)\Vellmark\TAVO Monovue\Monovue.exe"/>
  <disk>
    <file path="C:\Program Files (x86)\Vellmark\TAVO Monovue\Monovue.exe">
      <string id="101">Brightness</string>
      <string id="102">Contrast</string>
      <icon id="1" size="16" color="#2060C0"/>
    </file>
    <file path="C:\Program Files (x86)\Vellmark\TAVO Monovue\resource-de.dll">
      <string id="101">Helligkeit</string>
    </file>
    <file path="C:\Program Files (x86)\Vellmark\TAVO Monovue\notes.dll">not a module</file>
  </disk>
</machine>)";

class ModulesTest : public test::MachineTest {
protected:
    ModulesTest() : MachineTest(1.0, kMachine) {}
};

int WINAPI addOne(int value)
{
    return value + 1;
}

// How the program picks its texts: the language library first, its own resources after.
std::wstring text(HMODULE language, UINT id)
{
    wchar_t buffer[64];
    if (language && LoadStringW(language, id, buffer, 64) > 0)
        return buffer;
    return LoadStringW(GetModuleHandleW(nullptr), id, buffer, 64) > 0 ? buffer : L"";
}

TEST_F(ModulesTest, StringsFromTheLanguageLibraryFallBackToTheProgram)
{
    const HMODULE german = LoadLibraryExW(L"resource-de.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(german, nullptr);
    struct Case {
        UINT id;
        const wchar_t* text;
    };
    const Case cases[] = {{101, L"Helligkeit"}, {102, L"Contrast"}, {103, L""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(text(german, c.id), c.text);
    }
    wchar_t buffer[8];
    EXPECT_EQ(LoadStringW(german, 102, buffer, 8), 0);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_RESOURCE_NAME_NOT_FOUND});
    EXPECT_STREQ(buffer, L"");
    // A short buffer gets what fits; a size of 0 a pointer to the resource itself.
    EXPECT_EQ(LoadStringW(german, 101, buffer, 5), 4);
    EXPECT_STREQ(buffer, L"Hell");
    const wchar_t* direct = nullptr;
    EXPECT_EQ(LoadStringW(german, 101, reinterpret_cast<LPWSTR>(&direct), 0), 10);
    EXPECT_EQ(std::wstring(direct, 10), L"Helligkeit");
    // A data-file mapping has no code.
    EXPECT_EQ(GetProcAddress(german, "DllMain"), nullptr);
    EXPECT_TRUE(FreeLibrary(german));

    EXPECT_EQ(LoadLibraryExW(L"resource-fr.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_MOD_NOT_FOUND});
    EXPECT_EQ(LoadLibraryW(L"notes.dll"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_BAD_EXE_FORMAT});
}

TEST_F(ModulesTest, AResourceFileWrittenByATest)
{
    sim::ResourceFile file;
    file.addString(7, L"Sieben \u2713");
    file.addIcon(5, sim::ResourceFile::solidImage(32, 0xFF00FF00));
    sim::ResourceFile::Image cursor = sim::ResourceFile::solidImage(32, 0xFF000000);
    cursor.hotspotX = 4;
    cursor.hotspotY = 8;
    file.addCursor(6, cursor);
    const wchar_t* path = L"C:\\Program Files (x86)\\Vellmark\\TAVO Monovue\\resource-xx.dll";
    ASSERT_TRUE(machine().component<sim::Disk>().writeFile(path, file.bytes()));

    const HMODULE module = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(text(module, 7), L"Sieben \u2713");

    const HICON shared = LoadIconW(module, MAKEINTRESOURCEW(5));
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(LoadIconW(module, L"#5"), shared); // one handle for one resource
    const auto image = win32::modules::iconImage(shared);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 32);
    EXPECT_EQ(image->pixels.front(), 0xFF00FF00u);

    const HANDLE small = LoadImageW(module, MAKEINTRESOURCEW(5), IMAGE_ICON, 16, 16, 0);
    ASSERT_NE(small, nullptr);
    EXPECT_NE(small, shared);
    EXPECT_EQ(win32::modules::iconImage(static_cast<HICON>(small))->width, 16);
    EXPECT_TRUE(DestroyIcon(static_cast<HICON>(small)));
    EXPECT_EQ(win32::modules::iconImage(static_cast<HICON>(small)), nullptr);
    EXPECT_TRUE(DestroyIcon(shared)); // shared icons stay
    EXPECT_NE(win32::modules::iconImage(shared), nullptr);

    const HCURSOR arrow = LoadCursorW(module, MAKEINTRESOURCEW(6));
    ASSERT_NE(arrow, nullptr);
    EXPECT_EQ(win32::modules::iconImage(arrow)->hotspotY, 8);
    EXPECT_EQ(LoadIconW(module, MAKEINTRESOURCEW(99)), nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_RESOURCE_NAME_NOT_FOUND});
    EXPECT_NE(LoadCursorW(nullptr, IDC_ARROW), nullptr);
    EXPECT_NE(LoadIconW(nullptr, IDI_APPLICATION), nullptr);
    EXPECT_NE(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)), nullptr);
}

TEST_F(ModulesTest, EntryPointsOfTheMachinesLibraries)
{
    machine().component<sim::Modules>().add(L"Example.dll", {{"AddOne", sim::entryPoint(&addOne)}});
    struct Case {
        const wchar_t* library;
        const char* entry;
        DWORD loadError; // ERROR_SUCCESS: the library loads
        bool found;
    };
    const Case cases[] = {
        {L"example", "AddOne", ERROR_SUCCESS, true},
        {L"EXAMPLE.DLL", "AddTwo", ERROR_SUCCESS, false},
        {L"ntdll.dll", "RtlGetVersion", ERROR_SUCCESS, true},
        {L"C:\\Windows\\System32\\version.dll", "VerQueryValueW", ERROR_SUCCESS, true},
        {L"C:\\Elsewhere\\version.dll", "VerQueryValueW", ERROR_MOD_NOT_FOUND, false},
        {L"nvapi.dll", "nvapi_QueryInterface", ERROR_MOD_NOT_FOUND, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.library << " " << c.entry);
        const HMODULE module = LoadLibraryW(c.library);
        if (c.loadError != ERROR_SUCCESS) {
            EXPECT_EQ(module, nullptr);
            EXPECT_EQ(GetLastError(), c.loadError);
            continue;
        }
        ASSERT_NE(module, nullptr);
        const FARPROC entry = GetProcAddress(module, c.entry);
        EXPECT_EQ(entry != nullptr, c.found);
        if (!c.found)
            EXPECT_EQ(GetLastError(), DWORD{ERROR_PROC_NOT_FOUND});
        FreeLibrary(module);
    }
    const HMODULE example = LoadLibraryW(L"example.dll");
    using AddOne = int(WINAPI*)(int);
    const auto add = reinterpret_cast<AddOne>(GetProcAddress(example, "AddOne"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add(41), 42);
    wchar_t path[MAX_PATH];
    ASSERT_GT(GetModuleFileNameW(example, path, MAX_PATH), 0u);
    EXPECT_EQ(lstrcmpiW(path, L"C:\\Windows\\System32\\Example.dll"), 0) << path;
}

TEST_F(ModulesTest, LibrariesProvidedOnlyWhereTheMachineHasThem)
{
    sim::Modules::provide(L"vendor.dll", [](sim::Machine& machine) -> std::optional<sim::EntryPoints> {
        if (std::string(machine.name()) != "languages")
            return std::nullopt;
        return sim::EntryPoints{{"AddOne", sim::entryPoint(&addOne)}};
    });
    const HMODULE vendor = LoadLibraryW(L"vendor.dll");
    ASSERT_NE(vendor, nullptr);
    EXPECT_NE(GetProcAddress(vendor, "AddOne"), nullptr);

    test::ScopedMachine other(1.0, R"(<machine name="other"/>)");
    EXPECT_EQ(LoadLibraryW(L"vendor.dll"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_MOD_NOT_FOUND});
}

TEST_F(ModulesTest, ReferencesAreCounted)
{
    const HMODULE first = LoadLibraryW(L"version.dll");
    const HMODULE second = LoadLibraryW(L"VERSION");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(GetModuleHandleW(L"version.dll"), first);
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(GetModuleHandleW(L"version.dll"), first);
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(GetModuleHandleW(L"version.dll"), nullptr);
    EXPECT_EQ(GetLastError(), DWORD{ERROR_MOD_NOT_FOUND});
    EXPECT_FALSE(FreeLibrary(first));
    // Always loaded, as on Windows.
    EXPECT_NE(GetModuleHandleW(L"kernel32.dll"), nullptr);
    EXPECT_NE(GetProcAddress(GetModuleHandleW(L"kernel32"), "IsWow64Process"), nullptr);
}

} // namespace
