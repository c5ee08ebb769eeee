/*
 * Writes the machine description to a scratch folder named after this process, runs the probe
 * through the shell with that file and a root folder beside it passed as environment variables,
 * and returns its output line by line. The folder is removed after a run, but stays when popen
 * fails.
 */
#include "ProbeRun.h"

#include "support/ScratchFolder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace test {

std::vector<std::string> runProbe(const std::string& description, const std::string& arguments, int& exitCode)
{
    namespace fs = std::filesystem;
    // The process id in the name keeps test processes that run at once from sharing a folder.
    const fs::path folder = scratchFolder() / ("monovue-probe-test-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const fs::path machine = folder / "machine.xml";
    std::ofstream(machine) << description;
    const std::string command = "MONOVUE_MACHINE='" + machine.string() + "' MONOVUE_MACHINE_ROOT='" +
                                (folder / "root").string() + "' '" MONOVUE_PROBE "' " + arguments;
    std::vector<std::string> lines;
    FILE* output = ::popen(command.c_str(), "r");
    if (output == nullptr) {
        exitCode = -1;
        return lines;
    }
    char buffer[4096];
    // fgets keeps the newline, which is why expected lines end in "\n". A line over 4095
    // characters arrives as several entries.
    while (std::fgets(buffer, sizeof buffer, output) != nullptr)
        lines.emplace_back(buffer);
    // This is pclose's wait status, not the bare exit code, but 0 still means the probe exited
    // with 0.
    exitCode = ::pclose(output);
    fs::remove_all(folder);
    return lines;
}

} // namespace test
