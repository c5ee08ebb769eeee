/*
 * Drives one run on the calling thread: run stores the start-up values, InitInstance decides
 * whether the message loop runs, and ExitInstance gives the exit code.
 */
#include "WinApplication.h"

namespace VMK {

int WinApplication::run(HINSTANCE instance, LPCWSTR commandLine, int showCommand)
{
    m_hInstance = instance;
    m_hResources = instance;
    m_commandLine = commandLine ? commandLine : L"";
    m_nCmdShow = showCommand;
    if (InitInstance())
        Run();
    return ExitInstance();
}

BOOL WinApplication::InitInstance()
{
    return TRUE;
}

int WinApplication::Run()
{
    MSG message;
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        // GetMessageW answers -1 on failure, which ends the loop with exit code -1.
        if (got == -1)
            return m_exitCode = -1;
        if (!got)
            break;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    m_exitCode = static_cast<int>(message.wParam);
    return m_exitCode;
}

int WinApplication::ExitInstance()
{
    return m_exitCode;
}

} // namespace VMK
