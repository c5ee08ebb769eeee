/*
 * Keeps one SHELLEXECUTEINFOW per program, filled once in the constructor and reused by every
 * launch. SEE_MASK_NOCLOSEPROCESS makes the shell return the started process's handle; launch
 * replaces that handle on each call, lastProcessId reads it and the destructor closes it.
 */
#include "ProgramLaunch.h"

#include <DebugPrint.h>

namespace VMK {

// The record as the 32-bit program passes it to the shell.
static_assert(sizeof(void*) != 4 || sizeof(SHELLEXECUTEINFOW) == 60, "SHELLEXECUTEINFOW has Windows' size");

ProgramLaunch::ProgramLaunch(const wchar_t* fileName) : m_path(systemFolder() + L"\\" + fileName)
{
    m_record.cbSize = sizeof(m_record);
    m_record.fMask = SEE_MASK_NOCLOSEPROCESS;
    m_record.lpVerb = L"open";
    // The record points into m_path, which is declared first and so built before it; copying is
    // deleted so the pointer cannot outlive its string.
    m_record.lpFile = m_path.c_str();
    m_record.nShow = SW_SHOWNORMAL;
}

ProgramLaunch::~ProgramLaunch()
{
    if (m_record.hProcess != nullptr)
        CloseHandle(m_record.hProcess);
}

bool ProgramLaunch::launch()
{
    if (m_record.hProcess != nullptr) {
        CloseHandle(m_record.hProcess);
        m_record.hProcess = nullptr;
    }
    if (!ShellExecuteExW(&m_record)) {
        DebugPrint(L"[SystemUitilitesPlugin] \"%s\" did not start: %lu\n", m_path.c_str(), GetLastError());
        m_record.hProcess = nullptr;
        return false;
    }
    return true;
}

DWORD ProgramLaunch::lastProcessId() const
{
    return m_record.hProcess != nullptr ? GetProcessId(m_record.hProcess) : 0;
}

std::wstring ProgramLaunch::systemFolder()
{
    WCHAR folder[MAX_PATH] = {};
    BOOL wow64 = FALSE;
    if (IsWow64Process(GetCurrentProcess(), &wow64) && wow64) {
        const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
        // A result of MAX_PATH or more is the buffer size the folder would need, not a path, so
        // that case falls through to System32.
        if (length > 0 && length < MAX_PATH)
            return std::wstring(folder, length) + L"\\Sysnative";
    }
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    return length > 0 && length < MAX_PATH ? std::wstring(folder, length) : std::wstring(L"C:\\Windows\\System32");
}

} // namespace VMK
