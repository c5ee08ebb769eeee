// Other processes as a program sees them: the Toolhelp snapshot, OpenProcess, image names,
// psapi's module list, the icons of simulated windows and the machine's environment.
#include "support/MachineTest.h"

#include "modules/Icon.h"

#include <psapi.h>
#include <tlhelp32.h>
#include <windows.h>

#include <sim/Desktop.h>

#include <string>
#include <vector>

namespace {

// The simulated x64 machine: one process per case the tests check, a window with a small and a big
// icon, a frame whose child window belongs to another process, a process described with
// access="denied", a process described with bits="64" and one module, a process under the (x86)
// folder with two modules, and a hung process whose window has an icon.
const char* kDescription = R"(<machine name="processes"><system architecture="x64"/>
<desktop>
  <process image="C:\Program Files\Tintwell\Painter\painter.exe">
    <window class="PainterFrame" title="sketch - Painter" left="0" top="0" right="800" bottom="600" style="0x16CF0000">
      <icon kind="small" size="16" color="#C02020"/>
      <icon kind="big" size="32" color="#2020C0"/>
    </window>
  </process>
  <process image="C:\Windows\System32\ApplicationFrameHost.exe">
    <window class="ApplicationFrameWindow" title="Calculator" left="0" top="0" right="400" bottom="500" style="0x16CF0000">
      <window class="Windows.UI.Core.CoreWindow" title="Calculator" left="0" top="30" right="400" bottom="500"
              process="C:\Program Files\WindowsApps\Contoso.Calc_1.0.0.0_x64__8wekyb3d8bbwe\calc.exe"/>
    </window>
  </process>
  <process image="C:\Program Files\WindowsApps\Contoso.Calc_1.0.0.0_x64__8wekyb3d8bbwe\calc.exe"/>
  <process image="C:\Program Files\Fabrikam\Guard\guard.exe" access="denied"/>
  <process image="C:\Windows\System32\wwahost.exe" bits="64">
    <module path="C:\Windows\System32\ntdll.dll"/>
  </process>
  <process image="C:\Program Files (x86)\Fabrikam\Old\old.exe">
    <module path="C:\Windows\SysWOW64\ntdll.dll"/>
    <module path="C:\Program Files (x86)\Fabrikam\Old\engine.dll"/>
  </process>
  <process image="C:\Program Files\Fabrikam\Stuck\stuck.exe" hung="true">
    <window class="StuckFrame" title="Stuck" left="0" top="0" right="300" bottom="200" style="0x16CF0000">
      <icon kind="small" size="16" color="#00FF00"/>
    </window>
  </process>
</desktop></machine>)";

// Each test gets a machine built from kDescription. The helpers look up ids and window handles in
// the simulated desktop, so the tests never hard-code them.
class ProcessesTest : public test::MachineTest {
protected:
    ProcessesTest() : MachineTest(1.0, kDescription) {}

    sim::Desktop& desktop() { return machine().component<sim::Desktop>(); }

    // Linear scan with an exact, case-sensitive match; the first process with that image wins.
    // With no match it records a non-fatal failure and returns 0, which OpenProcess here refuses
    // with ERROR_INVALID_PARAMETER, so a lookup slip cannot quietly open a real process.
    DWORD processOf(const std::wstring& image)
    {
        for (const sim::Desktop::Process& process : desktop().processes()) {
            if (process.imagePath == image)
                return process.id;
        }
        ADD_FAILURE() << "no process with that image";
        return 0;
    }

    // Child windows are in desktop().windows() too, since the CoreWindow child is found here. The
    // stored handle is widened to uintptr_t before it becomes an HWND.
    HWND windowOfClass(const std::wstring& className)
    {
        for (const sim::DesktopWindow& window : desktop().windows()) {
            if (window.className == className)
                return reinterpret_cast<HWND>(static_cast<uintptr_t>(window.handle));
        }
        ADD_FAILURE() << "no window of that class";
        return nullptr;
    }

    // dwSize must be set before the first call, because a short size fails with ERROR_BAD_LENGTH.
    // EXPECT rather than ASSERT keeps the function going, so the handle is closed even when a
    // check fails.
    static std::vector<PROCESSENTRY32W> snapshot()
    {
        std::vector<PROCESSENTRY32W> entries;
        HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        EXPECT_NE(snap, INVALID_HANDLE_VALUE);
        PROCESSENTRY32W entry{};
        entry.dwSize = sizeof(entry);
        for (BOOL more = Process32FirstW(snap, &entry); more; more = Process32NextW(snap, &entry))
            entries.push_back(entry);
        // Only ERROR_NO_MORE_FILES marks a normal end, so a walk that stopped early is not taken
        // for a complete list.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        CloseHandle(snap);
        return entries;
    }

    // size goes in as the buffer length in characters and comes out as the count written without
    // the terminator, hence the comparison with the string's length. A failure becomes the text
    // "<failed>" so tests can compare it like any path. Flags 0 asks for the drive-letter form,
    // PROCESS_NAME_NATIVE for the device form.
    static std::wstring imageOf(HANDLE process, DWORD flags = 0)
    {
        WCHAR path[MAX_PATH];
        DWORD size = MAX_PATH;
        if (!QueryFullProcessImageNameW(process, flags, path, &size))
            return L"<failed>";
        EXPECT_EQ(size, std::wstring(path).size());
        return path;
    }
};

TEST_F(ProcessesTest, SnapshotListsIdleAndSystemFirstThenEveryProcessByFileName)
{
    const std::vector<PROCESSENTRY32W> entries = snapshot();
    // Four entries at least: the two pseudo-processes, this program and the access-denied process
    // looked up below.
    ASSERT_GE(entries.size(), 4u);
    EXPECT_EQ(entries[0].th32ProcessID, 0u);
    EXPECT_STREQ(entries[0].szExeFile, L"[System Process]");
    EXPECT_EQ(entries[1].th32ProcessID, 4u);
    EXPECT_STREQ(entries[1].szExeFile, L"System");

    // Returns a pointer into entries, valid only while that vector lives.
    auto find = [&](DWORD id) -> const PROCESSENTRY32W* {
        for (const PROCESSENTRY32W& entry : entries) {
            if (entry.th32ProcessID == id)
                return &entry;
        }
        return nullptr;
    };
    const PROCESSENTRY32W* own = find(GetCurrentProcessId());
    ASSERT_NE(own, nullptr);
    // szExeFile holds the file name alone, never the folder.
    EXPECT_STREQ(own->szExeFile, L"Monovue.exe");
    const PROCESSENTRY32W* guard = find(processOf(L"C:\\Program Files\\Fabrikam\\Guard\\guard.exe"));
    ASSERT_NE(guard, nullptr);
    EXPECT_STREQ(guard->szExeFile, L"guard.exe");
    // Every simulated process is listed, the window manager's own included.
    EXPECT_EQ(entries.size(), 2 + 1 + desktop().processes().size());
}

TEST_F(ProcessesTest, SnapshotChecksTheEntrySizeAndTheKindAskedFor)
{
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPALL, 0);
    ASSERT_NE(snap, INVALID_HANDLE_VALUE);
    PROCESSENTRY32W entry{};
    // Four bytes short of the real size, so the walk refuses to start.
    entry.dwSize = sizeof(entry) - 4;
    EXPECT_FALSE(Process32FirstW(snap, &entry));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_LENGTH));
    CloseHandle(snap);

    // With pid 0, a module snapshot is not answered at all.
    EXPECT_EQ(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0), INVALID_HANDLE_VALUE);
}

TEST_F(ProcessesTest, OpenProcessAnswersImagesAndRefusesProtectedAndUnknownProcesses)
{
    const DWORD calc = processOf(L"C:\\Program Files\\WindowsApps\\Contoso.Calc_1.0.0.0_x64__8wekyb3d8bbwe\\calc.exe");
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, calc);
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(imageOf(process), L"C:\\Program Files\\WindowsApps\\Contoso.Calc_1.0.0.0_x64__8wekyb3d8bbwe\\calc.exe");
    // The native form swaps the drive letter for the volume's device path, keeping the rest of the
    // path.
    EXPECT_EQ(imageOf(process, PROCESS_NAME_NATIVE),
              L"\\Device\\HarddiskVolume1\\Program Files\\WindowsApps\\Contoso.Calc_1.0.0.0_x64__8wekyb3d8bbwe\\calc.exe");
    // Eight characters cannot hold the path, so the call fails instead of truncating.
    WCHAR tiny[8];
    DWORD size = 8;
    EXPECT_FALSE(QueryFullProcessImageNameW(process, 0, tiny, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // The limited right does not reach the process's memory.
    WCHAR module[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameExW(process, nullptr, module, MAX_PATH), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(process);

    // Expected errors per id: the access-denied process and System (4) are refused for access,
    // while idle (0) and an id no simulated process has are invalid parameters.
    const struct {
        DWORD id;
        DWORD error;
    } refused[] = {
        {processOf(L"C:\\Program Files\\Fabrikam\\Guard\\guard.exe"), ERROR_ACCESS_DENIED},
        {4, ERROR_ACCESS_DENIED},
        {0, ERROR_INVALID_PARAMETER},
        {0x7FFFFFF0, ERROR_INVALID_PARAMETER},
    };
    for (const auto& c : refused) {
        // Cleared first, so an error left by the previous iteration cannot satisfy the check.
        SetLastError(0);
        EXPECT_EQ(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, c.id), nullptr) << c.id;
        EXPECT_EQ(GetLastError(), c.error) << c.id;
    }

    // PROCESS_TERMINATE alone does not include the query right that QueryFullProcessImageNameW
    // needs.
    HANDLE own = OpenProcess(PROCESS_TERMINATE, FALSE, GetCurrentProcessId());
    ASSERT_NE(own, nullptr);
    // Opened to end it, not to read it.
    EXPECT_EQ(imageOf(own), L"<failed>");
    CloseHandle(own);
    // The pseudo-handle of the current process answers with the program's own full path.
    EXPECT_EQ(imageOf(GetCurrentProcess()), L"C:\\Program Files (x86)\\Monovue\\Monovue.exe");
}

// The module list starts with the image itself, followed by the described modules in their order.
TEST_F(ProcessesTest, ModulesComeImageFirstAndA64BitProcessRefusesTheList)
{
    HANDLE old = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE,
                             processOf(L"C:\\Program Files (x86)\\Fabrikam\\Old\\old.exe"));
    ASSERT_NE(old, nullptr);
    HMODULE modules[2];
    DWORD needed = 0;
    // A short array still learns how many there are.
    ASSERT_TRUE(EnumProcessModulesEx(old, modules, sizeof(modules), &needed, LIST_MODULES_ALL));
    // The image plus the two described modules gives three handles, even though only two fitted
    // into modules.
    ASSERT_EQ(needed, 3 * sizeof(HMODULE));
    HMODULE all[3];
    ASSERT_TRUE(EnumProcessModulesEx(old, all, sizeof(all), &needed, LIST_MODULES_ALL));
    const wchar_t* expected[] = {L"C:\\Program Files (x86)\\Fabrikam\\Old\\old.exe", L"C:\\Windows\\SysWOW64\\ntdll.dll",
                                 L"C:\\Program Files (x86)\\Fabrikam\\Old\\engine.dll"};
    for (int i = 0; i < 3; ++i) {
        WCHAR path[MAX_PATH];
        ASSERT_GT(GetModuleFileNameExW(old, all[i], path, MAX_PATH), 0u);
        EXPECT_STREQ(path, expected[i]);
    }
    // With an eight-character buffer, 7 characters and a terminator are copied. The return value
    // is that count, not the length needed.
    WCHAR cut[8];
    EXPECT_EQ(GetModuleFileNameExW(old, nullptr, cut, 8), 7u);
    EXPECT_STREQ(cut, L"C:\\Prog");
    CloseHandle(old);

    HANDLE host = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE,
                              processOf(L"C:\\Windows\\System32\\wwahost.exe"));
    ASSERT_NE(host, nullptr);
    // The process described with bits="64" refuses the module list with ERROR_PARTIAL_COPY, while
    // its image query still works.
    EXPECT_FALSE(EnumProcessModulesEx(host, all, sizeof(all), &needed, LIST_MODULES_ALL));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PARTIAL_COPY));
    // Its image name is still known.
    EXPECT_EQ(imageOf(host), L"C:\\Windows\\System32\\wwahost.exe");
    CloseHandle(host);
}

TEST_F(ProcessesTest, TheProcessFunctionsAreReachedThroughTheirLibraries)
{
    // Both libraries must export these functions by name, so code that binds them at run time
    // finds them.
    HMODULE psapi = LoadLibraryW(L"psapi.dll");
    ASSERT_NE(psapi, nullptr);
    EXPECT_NE(GetProcAddress(psapi, "GetModuleFileNameExW"), nullptr);
    EXPECT_NE(GetProcAddress(psapi, "EnumProcessModulesEx"), nullptr);
    HMODULE kernel = LoadLibraryW(L"kernel32.dll");
    ASSERT_NE(kernel, nullptr);
    EXPECT_NE(GetProcAddress(kernel, "QueryFullProcessImageNameW"), nullptr);
}

TEST_F(ProcessesTest, AChildWindowMayBelongToAnotherProcessThanItsParent)
{
    HWND frame = windowOfClass(L"ApplicationFrameWindow");
    HWND core = windowOfClass(L"Windows.UI.Core.CoreWindow");
    // The CoreWindow's description names the calculator's image as its process, so its owner
    // differs from that of its parent frame.
    EXPECT_EQ(GetParent(core), frame);
    DWORD frameProcess = 0, coreProcess = 0;
    GetWindowThreadProcessId(frame, &frameProcess);
    GetWindowThreadProcessId(core, &coreProcess);
    EXPECT_EQ(frameProcess, processOf(L"C:\\Windows\\System32\\ApplicationFrameHost.exe"));
    EXPECT_EQ(coreProcess, processOf(L"C:\\Program Files\\WindowsApps\\Contoso.Calc_1.0.0.0_x64__8wekyb3d8bbwe\\calc.exe"));
}

TEST_F(ProcessesTest, SimulatedWindowsAnswerWmGetIconWithTheirDescribedIcons)
{
    HWND painter = windowOfClass(L"PainterFrame");
    const struct {
        WPARAM kind;
        int size;
        uint32_t colour;
    } cases[] = {{ICON_SMALL, 16, 0xFFC02020}, {ICON_SMALL2, 16, 0xFFC02020}, {ICON_BIG, 32, 0xFF2020C0}};
    for (const auto& c : cases) {
        const auto icon = reinterpret_cast<HICON>(SendMessageW(painter, WM_GETICON, c.kind, 0));
        const auto image = win32::modules::iconImage(icon);
        // ASSERT, because front() on a missing image would read nothing.
        ASSERT_NE(image, nullptr) << c.kind;
        EXPECT_EQ(image->width, c.size);
        EXPECT_EQ(image->pixels.front(), c.colour);
    }
    // The same icon every time, and none of a kind not described.
    EXPECT_EQ(SendMessageW(painter, WM_GETICON, ICON_SMALL, 0), SendMessageW(painter, WM_GETICON, ICON_SMALL, 0));
    EXPECT_EQ(SendMessageW(windowOfClass(L"ApplicationFrameWindow"), WM_GETICON, ICON_BIG, 0), 0);

    // A hung program answers nothing within the time-out.
    DWORD_PTR answer = 0;
    // The stuck window belongs to the process described with hung="true". Even though it has a
    // small icon, the call fails within its 300 ms.
    EXPECT_FALSE(SendMessageTimeoutW(windowOfClass(L"StuckFrame"), WM_GETICON, ICON_SMALL, 0, SMTO_ABORTIFHUNG, 300,
                                     &answer));
}

TEST_F(ProcessesTest, EnvironmentAnswersTheMachinesFolders)
{
    const struct {
        const wchar_t* name;
        const wchar_t* value;
    } cases[] = {
        {L"SystemRoot", L"C:\\Windows"},
        {L"windir", L"C:\\WINDOWS"},
        {L"ProgramFiles", L"C:\\Program Files (x86)"},
        {L"ProgramFiles(x86)", L"C:\\Program Files (x86)"},
        {L"ProgramW6432", L"C:\\Program Files"},
        {L"SystemDrive", L"C:"},
        {L"ProgramData", L"C:\\ProgramData"},
        {L"ALLUSERSPROFILE", L"C:\\ProgramData"},
        {L"USERPROFILE", L"C:\\Users\\User"},
        {L"AppData", L"C:\\Users\\User\\AppData\\Roaming"},
        {L"LOCALAPPDATA", L"C:\\Users\\User\\AppData\\Local"},
    };
    for (const auto& c : cases) {
        WCHAR value[MAX_PATH];
        ASSERT_GT(GetEnvironmentVariableW(c.name, value, MAX_PATH), 0u) << c.name;
        // _wcsicmp compares without case, so the expected "C:\\WINDOWS" also matches
        // "C:\\Windows".
        EXPECT_EQ(_wcsicmp(value, c.value), 0) << c.name << " = " << value;
    }
    WCHAR expanded[MAX_PATH];
    // The known variable is replaced, the lone "%" stays, and the unknown %NoSuchVariable% is left
    // as written.
    const DWORD needed = ExpandEnvironmentStringsW(L"%ProgramW6432%\\WindowsApps at 100% %NoSuchVariable%", expanded, MAX_PATH);
    EXPECT_STREQ(expanded, L"C:\\Program Files\\WindowsApps at 100% %NoSuchVariable%");
    // The return value counts the terminator as well.
    EXPECT_EQ(needed, std::wstring(expanded).size() + 1);
    WCHAR small[4] = L"xyz";
    // A four-character buffer is too small, so the call returns the size needed: ten characters of
    // the path plus the terminator make 11. The buffer itself is left unchanged.
    EXPECT_EQ(ExpandEnvironmentStringsW(L"%windir%", small, 4), 11u);
    EXPECT_STREQ(small, L"xyz");
}

class ProcessesOn32BitWindowsTest : public test::MachineTest {
protected:
    // An x86 machine with no desktop, for the variables whose presence depends on the
    // architecture.
    ProcessesOn32BitWindowsTest() : MachineTest(1.0, R"(<machine name="x86"><system architecture="x86"/></machine>)") {}
};

TEST_F(ProcessesOn32BitWindowsTest, TheNativeProgramFolderVariablesAreAbsent)
{
    WCHAR value[MAX_PATH];
    // An absent variable gives 0, while ProgramFiles names the one program folder.
    EXPECT_EQ(GetEnvironmentVariableW(L"ProgramW6432", value, MAX_PATH), 0u);
    EXPECT_EQ(GetEnvironmentVariableW(L"ProgramFiles(x86)", value, MAX_PATH), 0u);
    ASSERT_GT(GetEnvironmentVariableW(L"ProgramFiles", value, MAX_PATH), 0u);
    EXPECT_STREQ(value, L"C:\\Program Files");
}

} // namespace
