// A second instance of a Win32 program for the cross-process window tests, run on the same
// machine root as the test: it finds the first process's top-level window by class and posts
// it a WM_COMMAND and a registered message, as a second start of the program does, or as any
// other process may (the command's lParam is whatever that process chooses).
//
//   window_peer <window class> <command id> <registered message name> [<command lParam>]
//
// The lParam is decimal or, after "0x", hexadecimal; without it the command carries 0.
// Exit codes: 0 posted, 1 wrong arguments, 2 no such window, 3 the window is this process's,
// 4 a post failed.
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4 && argc != 5)
        return 1;
    HWND window = FindWindowW(argv[1], nullptr);
    if (!window)
        return 2;
    DWORD processId = 0;
    if (!GetWindowThreadProcessId(window, &processId) || processId == GetCurrentProcessId())
        return 3;
    const UINT registered = RegisterWindowMessageW(argv[3]);
    const auto command = static_cast<WPARAM>(std::wcstoul(argv[2], nullptr, 10));
    const auto commandLParam = argc == 5 ? static_cast<LPARAM>(std::wcstoull(argv[4], nullptr, 0)) : 0;
    if (!registered || !PostMessageW(window, WM_COMMAND, command, commandLParam) ||
        !PostMessageW(window, registered, 1, 2))
        return 4;
    return 0;
}
