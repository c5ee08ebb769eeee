#pragma once
// The processes of the machine as other programs see them: the idle process (0), System (4),
// this program's own process and every simulated program's process.
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace win32::process {

struct ProcessRecord {
    DWORD id = 0;
    // The full Windows path of the image; the pseudo processes have only a name.
    std::wstring imagePath;
    // What the snapshot names the process by: the image's file name.
    std::wstring exeName;
    // OpenProcess refuses it.
    bool protectedProcess = false;
    // A 64-bit process on 64-bit Windows.
    bool is64Bit = false;
    // Runs as LocalSystem rather than as the interactive user.
    bool localSystem = false;
    // Full paths of the loaded modules, the image first.
    std::vector<std::wstring> modules;
};

constexpr DWORD kIdleProcessId = 0;
constexpr DWORD kSystemProcessId = 4;

// Every process in snapshot order: idle, System, then by id.
std::vector<ProcessRecord> machineProcesses();
std::optional<ProcessRecord> findProcess(DWORD processId);

} // namespace win32::process
