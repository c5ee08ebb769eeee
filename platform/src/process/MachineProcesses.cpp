/*
 * Builds the process list that other programs see: two pseudo processes (idle and System), this
 * program's own process, and one record for each simulated desktop process. machineProcesses
 * builds a fresh list on every call from the current machine's SystemProfile and Desktop
 * components. It sorts every entry except the two pseudo ones by id. findProcess searches that
 * fresh list, so each lookup reflects the machine at the moment of the call rather than a cached
 * state.
 */
#include "MachineProcesses.h"

#include <sim/Desktop.h>
#include <sim/Machine.h>
#include <sim/SystemProfile.h>

#include <algorithm>

namespace win32::process {
namespace {

std::wstring fileNameOf(const std::wstring& path)
{
    // Splits at the last backslash or forward slash, so "C:\dir\b.exe" gives "b.exe"; a path with
    // neither is returned whole.
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

ProcessRecord pseudoProcess(DWORD id, const wchar_t* name)
{
    ProcessRecord record;
    record.id = id;
    record.exeName = name;
    // Pseudo processes are protected and LocalSystem, with no image path and no modules, so
    // OpenProcess refuses them and image queries have nothing to give.
    record.protectedProcess = true;
    record.localSystem = true;
    return record;
}

ProcessRecord ownProcess(sim::Machine& machine)
{
    ProcessRecord record;
    record.id = GetCurrentProcessId();
    record.imagePath = machine.component<sim::SystemProfile>().programPath();
    record.exeName = fileNameOf(record.imagePath);
    record.modules.push_back(record.imagePath);
    return record;
}

ProcessRecord simulatedProcess(const sim::Desktop::Process& process, bool windows64Bit)
{
    ProcessRecord record;
    record.id = process.id;
    record.imagePath = process.imagePath;
    record.exeName = fileNameOf(process.imagePath);
    record.protectedProcess = process.traits.accessDenied;
    // A process reports 64-bit only when Windows itself is 64-bit, whatever its traits say.
    record.is64Bit = windows64Bit && process.traits.is64Bit;
    record.localSystem = process.traits.localSystem;
    record.modules.push_back(process.imagePath);
    record.modules.insert(record.modules.end(), process.traits.modules.begin(), process.traits.modules.end());
    return record;
}

} // namespace

std::vector<ProcessRecord> machineProcesses()
{
    sim::Machine& machine = sim::Machine::current();
    const bool windows64Bit = machine.component<sim::SystemProfile>().is64BitWindows();
    std::vector<ProcessRecord> rest;
    rest.push_back(ownProcess(machine));
    for (const sim::Desktop::Process& process : machine.component<sim::Desktop>().processes())
        rest.push_back(simulatedProcess(process, windows64Bit));
    // Sorting happens before the pseudo entries are put in front, so idle (0) and System (4) stay
    // first whatever ids the other records carry.
    std::sort(rest.begin(), rest.end(), [](const ProcessRecord& a, const ProcessRecord& b) { return a.id < b.id; });

    std::vector<ProcessRecord> all{pseudoProcess(kIdleProcessId, L"[System Process]"),
                                   pseudoProcess(kSystemProcessId, L"System")};
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
}

std::optional<ProcessRecord> findProcess(DWORD processId)
{
    // Returns the first record with a matching id, moved out of the temporary list.
    for (ProcessRecord& record : machineProcesses()) {
        if (record.id == processId)
            return std::move(record);
    }
    return std::nullopt;
}

} // namespace win32::process
