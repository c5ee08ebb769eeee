// Restart registration: recorded by the machine, which never restarts the program itself.
#include <windows.h>

#include <sim/ProcessSettings.h>

// Any flag bit outside the four RESTART_NO_* values, or a command line longer than
// RESTART_MAX_CMD_LINE characters, fails with E_INVALIDARG before anything is recorded; a null
// command line counts as length 0.
HRESULT WINAPI RegisterApplicationRestart(PCWSTR commandLine, DWORD flags)
{
    constexpr DWORD kKnown = RESTART_NO_CRASH | RESTART_NO_HANG | RESTART_NO_PATCH | RESTART_NO_REBOOT;
    const size_t length = commandLine ? std::wcslen(commandLine) : 0;
    if ((flags & ~kKnown) || length > RESTART_MAX_CMD_LINE)
        return E_INVALIDARG;
    sim::ProcessSettings::Restart restart;
    // A null command line is stored as an empty string, so the recorded restart always holds a
    // string.
    restart.commandLine = commandLine ? commandLine : L"";
    restart.flags = flags;
    sim::Machine::current().component<sim::ProcessSettings>().setRestart(restart);
    return S_OK;
}

HRESULT WINAPI UnregisterApplicationRestart()
{
    sim::Machine::current().component<sim::ProcessSettings>().setRestart(std::nullopt);
    return S_OK;
}
