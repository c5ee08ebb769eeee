// A second instance of a Win32 program for the cross-process window tests, run on the same
// machine root as the test: it finds the first process's top-level window by class and posts
// it a WM_COMMAND and a registered message, as a second start of the program does.
//
//   window_peer <window class> <command id> <registered message name>
//
// Exit codes: 0 posted, 1 wrong arguments, 2 no such window, 3 the window is this process's,
// 4 a post failed.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4)
        return 1;
    HWND window = FindWindowW(argv[1], nullptr);
    if (!window)
        return 2;
    DWORD processId = 0;
    if (!GetWindowThreadProcessId(window, &processId) || processId == GetCurrentProcessId())
        return 3;
    const UINT registered = RegisterWindowMessageW(argv[3]);
    const auto command = static_cast<WPARAM>(std::wcstoul(argv[2], nullptr, 10));
    if (!registered || !PostMessageW(window, WM_COMMAND, command, 0) || !PostMessageW(window, registered, 1, 2))
        return 4;
    return 0;
}
