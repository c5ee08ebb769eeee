#pragma once
// The shape of an application class as the Windows class libraries give it, reduced to what this
// program uses: the entry point hands over the instance and the command line, InitInstance runs,
// the message loop runs only when it answered TRUE, and ExitInstance always ends the run and
// gives the process's exit code.
#include <windows.h>

#include <string>

namespace VMK {

class WinApplication {
public:
    WinApplication() = default;
    virtual ~WinApplication() = default;
    WinApplication(const WinApplication&) = delete;
    WinApplication& operator=(const WinApplication&) = delete;

    // The whole run, on the calling thread (the application's main thread); returns the exit code.
    int run(HINSTANCE instance, LPCWSTR commandLine, int showCommand);

    virtual BOOL InitInstance();
    // Gets, translates and dispatches messages until WM_QUIT; keeps its code as the exit code.
    virtual int Run();
    // Answers the exit code.
    virtual int ExitInstance();

protected:
    HINSTANCE m_hInstance = nullptr;   // the program's module
    HINSTANCE m_hResources = nullptr;  // where strings, dialogs and icons come from
    std::wstring m_commandLine;        // the text after the program's path
    int m_nCmdShow = SW_SHOWDEFAULT;   // how the entry point was asked to show the program
    int m_exitCode = 0;                // the code of the WM_QUIT that ended the last message loop
};

} // namespace VMK
