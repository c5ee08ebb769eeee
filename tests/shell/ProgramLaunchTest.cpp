// Program files of the disk started through the shell: a process with the windows its file
// describes, its handle, its end by TerminateProcess or a close request, and WOW64's view of the
// system folder.
#include "support/MachineTest.h"

#include <shellapi.h>
#include <windows.h>

#include <sim/Desktop.h>

namespace {

class ProgramLaunchTest : public test::MachineTest {
protected:
    sim::Desktop& desktop() { return machine().component<sim::Desktop>(); }
    // Starts the file; its process handle, null when the launch failed.
    HANDLE launch(const wchar_t* file)
    {
        SHELLEXECUTEINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = SEE_MASK_NOCLOSEPROCESS;
        info.lpVerb = L"open";
        info.lpFile = file;
        info.nShow = SW_SHOWNORMAL;
        if (!ShellExecuteExW(&info))
            return nullptr;
        EXPECT_GT(reinterpret_cast<ULONG_PTR>(info.hInstApp), 32u);
        return info.hProcess;
    }
    // Looks the process up by the handle's id; the result is empty once the process has ended.
    std::optional<sim::Desktop::Process> process(HANDLE handle) { return desktop().process(GetProcessId(handle)); }
    // Returns the first top-level window owned by the handle's process, or null if it has none.
    HWND windowOf(HANDLE handle)
    {
        for (uint32_t window : desktop().topLevelWindows()) {
            if (desktop().window(window)->processId == GetProcessId(handle))
                return reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
        }
        return nullptr;
    }
};

TEST_F(ProgramLaunchTest, AProgramFileStartsAProcessShowingItsWindow)
{
    const HANDLE keyboard = launch(L"C:\\Windows\\Sysnative\\osk.exe");
    ASSERT_NE(keyboard, nullptr);
    const auto started = process(keyboard);
    ASSERT_TRUE(started);
    // Sysnative reaches the real system folder, so the image path is recorded under System32.
    EXPECT_EQ(started->imagePath, L"C:\\Windows\\System32\\osk.exe");
    const HWND window = windowOf(keyboard);
    ASSERT_NE(window, nullptr);
    wchar_t className[64] = {};
    GetClassNameW(window, className, 64);
    EXPECT_STREQ(className, L"OSKMainClass");

    // Termination removes both the process and its window; a second TerminateProcess on the same
    // handle fails with ERROR_ACCESS_DENIED.
    EXPECT_TRUE(TerminateProcess(keyboard, 0));
    EXPECT_FALSE(process(keyboard));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(TerminateProcess(keyboard, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(keyboard);
}

TEST_F(ProgramLaunchTest, System32MeansTheThirtyTwoBitFolderUnderWow64)
{
    const HANDLE magnifier = launch(L"C:\\Windows\\System32\\Magnify.exe");
    ASSERT_NE(magnifier, nullptr);
    // Under WOW64, System32 is redirected to SysWOW64, which is why osk.exe launched through
    // System32 is not found, while Magnify.exe is.
    EXPECT_EQ(process(magnifier)->imagePath, L"C:\\Windows\\SysWOW64\\Magnify.exe");
    CloseHandle(magnifier);

    EXPECT_EQ(launch(L"C:\\Windows\\System32\\osk.exe"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(launch(L"C:\\Program Files\\Missing\\missing.exe"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(ProgramLaunchTest, ACloseRequestEndsTheProgramUnlessItIsHung)
{
    const HANDLE first = launch(L"C:\\Windows\\Sysnative\\Magnify.exe");
    const HANDLE second = launch(L"C:\\Windows\\Sysnative\\Magnify.exe");
    ASSERT_TRUE(first && second);
    // The hung second process ignores SC_CLOSE, while the first one closes and ends.
    desktop().setHung(GetProcessId(second), true);
    EXPECT_TRUE(PostMessageW(windowOf(first), WM_SYSCOMMAND, SC_CLOSE, 0));
    EXPECT_TRUE(PostMessageW(windowOf(second), WM_SYSCOMMAND, SC_CLOSE, 0));
    EXPECT_FALSE(process(first));
    EXPECT_TRUE(process(second));
    // Other system commands leave it open.
    desktop().setHung(GetProcessId(second), false);
    // SC_MINIMIZE does not end the process.
    EXPECT_TRUE(PostMessageW(windowOf(second), WM_SYSCOMMAND, SC_MINIMIZE, 0));
    EXPECT_TRUE(process(second));
    CloseHandle(first);
    CloseHandle(second);
}

} // namespace
