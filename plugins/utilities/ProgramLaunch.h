#pragma once
// A system program the plug-in starts through the shell (Magnify.exe, osk.exe): its launch
// record, kept for the life of the plug-in, with the process handle of its last launch.
#include <windows.h>
#include <shellapi.h>

#include <string>

namespace VMK {

class ProgramLaunch {
public:
    // `fileName` in Windows' own system folder.
    explicit ProgramLaunch(const wchar_t* fileName);
    // Closes the last launch's handle; the program keeps running.
    ~ProgramLaunch();
    ProgramLaunch(const ProgramLaunch&) = delete;
    ProgramLaunch& operator=(const ProgramLaunch&) = delete;

    // Starts the program; false when the shell could not (the file missing).
    bool launch();
    // The id of the process of the last launch; 0 when there was none or it failed.
    DWORD lastProcessId() const;
    const std::wstring& path() const noexcept { return m_path; }

    // Windows' 64-bit system folder as this program reaches it: "Sysnative" for a 32-bit
    // program on 64-bit Windows, whose "System32" is the 32-bit folder that lacks osk.exe.
    static std::wstring systemFolder();

private:
    std::wstring m_path;           // the program's file
    SHELLEXECUTEINFOW m_record{};  // the launch record; hProcess is the last launch's or null
};

} // namespace VMK
