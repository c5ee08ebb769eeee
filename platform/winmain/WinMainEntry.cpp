// The host entry point of a Windows GUI program: boots the machine, says which one, and calls
// the program's wWinMain with its command line (without the program name, as Windows does).
// SIGINT and SIGTERM reach the program as the end of the session (SessionEndSignals.h).
#include <windows.h>

#include "CommandLine.h"
#include "SessionEndSignals.h"

#include <sim/Machine.h>
#include <sim/Text.h>

#include <cstdio>
#include <exception>


int main(int argc, char** argv)
{
    win32::endSessionOnSignals();
    try {
        const sim::Machine& machine = sim::Machine::current();
        std::fprintf(stderr, "Running on simulated machine \"%s\" (%s), state in %s\n", machine.name().c_str(),
                     machine.source().c_str(), machine.root().c_str());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Cannot start the simulated machine: %s\n", error.what());
        return 1;
    }
    std::wstring commandLine = win32::joinCommandLine(argc, argv, 1);
    return wWinMain(GetModuleHandleW(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
