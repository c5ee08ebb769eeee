// Other programs' DPI awareness as the program learns it: OpenProcess with the query right,
// GetProcessDpiAwareness on the handle, and the accessibility library's process of a window.
#include "support/MachineTest.h"

#include <oleacc.h>
#include <shellscalingapi.h>
#include <windows.h>

#include <sim/Desktop.h>

namespace {

// old.exe declares no awareness and answers unaware in the tests below. guard.exe refuses to be
// opened.
const char* kDescription = R"(<machine name="awareness">
<desktop>
  <process image="C:\Apps\old.exe"><window class="Old" left="0" top="0" right="400" bottom="300"/></process>
  <process image="C:\Apps\system.exe" dpi-awareness="system"/>
  <process image="C:\Apps\modern.exe" dpi-awareness="per-monitor"/>
  <process image="C:\Apps\guard.exe" dpi-awareness="per-monitor" access="denied"/>
</desktop>
</machine>)";

class ProcessDpiAwarenessTest : public test::MachineTest {
protected:
    ProcessDpiAwarenessTest() : MachineTest(1.0, kDescription) {}

    // Finds a simulated process by its exact image path and returns its id. With no match it
    // records a non-fatal failure and returns 0.
    DWORD processOf(const wchar_t* image)
    {
        for (const sim::Desktop::Process& process : machine().component<sim::Desktop>().processes())
            if (process.imagePath == image)
                return process.id;
        ADD_FAILURE() << "no such process";
        return 0;
    }
};

TEST_F(ProcessDpiAwarenessTest, EachProcessAnswersItsOwnAwarenessThroughAQueryHandle)
{
    struct Case {
        const wchar_t* image;
        PROCESS_DPI_AWARENESS awareness;
    };
    // guard.exe is left out because opening it fails, which the next test checks.
    for (const Case& c : {Case{L"C:\\Apps\\old.exe", PROCESS_DPI_UNAWARE}, Case{L"C:\\Apps\\system.exe", PROCESS_SYSTEM_DPI_AWARE},
                          Case{L"C:\\Apps\\modern.exe", PROCESS_PER_MONITOR_DPI_AWARE}}) {
        const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processOf(c.image));
        ASSERT_NE(process, nullptr);
        // Starts outside the enum, so a call that writes nothing cannot pass the
        // PROCESS_DPI_UNAWARE case by chance.
        PROCESS_DPI_AWARENESS answered = PROCESS_DPI_AWARENESS(-1);
        EXPECT_EQ(GetProcessDpiAwareness(process, &answered), S_OK);
        EXPECT_EQ(answered, c.awareness);
        CloseHandle(process);
    }
    // The program's own process opens by its id and answers what the program declared.
    ASSERT_EQ(SetProcessDpiAwareness(PROCESS_SYSTEM_DPI_AWARE), S_OK);
    const HANDLE own = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, GetCurrentProcessId());
    ASSERT_NE(own, nullptr);
    // Starts at unaware, so a match shows that SetProcessDpiAwareness took effect.
    PROCESS_DPI_AWARENESS answered = PROCESS_DPI_UNAWARE;
    EXPECT_EQ(GetProcessDpiAwareness(own, &answered), S_OK);
    EXPECT_EQ(answered, PROCESS_SYSTEM_DPI_AWARE);
    CloseHandle(own);
}

TEST_F(ProcessDpiAwarenessTest, ProtectedProcessesWrongRightsAndBadHandlesFail)
{
    // Cleared first, so the check below sees the error OpenProcess set and not one left from
    // earlier.
    SetLastError(0);
    EXPECT_EQ(OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, processOf(L"C:\\Apps\\guard.exe")), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));

    PROCESS_DPI_AWARENESS answered = PROCESS_DPI_UNAWARE;
    // The handle opens, but it lacks the query right, so the awareness query is refused with
    // E_ACCESSDENIED. A null output pointer is rejected as E_INVALIDARG instead.
    const HANDLE waitOnly = OpenProcess(SYNCHRONIZE, FALSE, processOf(L"C:\\Apps\\modern.exe"));
    ASSERT_NE(waitOnly, nullptr);
    EXPECT_EQ(GetProcessDpiAwareness(waitOnly, &answered), E_ACCESSDENIED);
    EXPECT_EQ(GetProcessDpiAwareness(waitOnly, nullptr), E_INVALIDARG);
    CloseHandle(waitOnly);
    // A made-up handle value yields E_INVALIDARG, not access denied.
    EXPECT_EQ(GetProcessDpiAwareness(reinterpret_cast<HANDLE>(uintptr_t{0x7F0}), &answered), E_INVALIDARG);
}

TEST_F(ProcessDpiAwarenessTest, TheAccessibilityLibraryHandsOutTheProcessOfAWindow)
{
    const HMODULE oleacc = LoadLibraryW(L"Oleacc.dll");
    ASSERT_NE(oleacc, nullptr);
    using ProcessOfWindow = HANDLE(WINAPI*)(HWND);
    // The function is looked up by name at run time. The cast goes through void* to reach the
    // HANDLE(HWND) function-pointer type.
    const auto processOfWindow =
        reinterpret_cast<ProcessOfWindow>(reinterpret_cast<void*>(GetProcAddress(oleacc, "GetProcessHandleFromHwnd")));
    ASSERT_NE(processOfWindow, nullptr);
    // The class "Old" finds the window that the description gives to old.exe.
    const HANDLE process = processOfWindow(FindWindowW(L"Old", nullptr));
    ASSERT_NE(process, nullptr);
    // The caller owns the handle it is given, so it must close it; a successful close shows it is
    // a real handle.
    EXPECT_TRUE(CloseHandle(process));
    // A window handle that matches no window gives no process.
    EXPECT_EQ(processOfWindow(reinterpret_cast<HWND>(uintptr_t{0x4444})), nullptr);
}

} // namespace
