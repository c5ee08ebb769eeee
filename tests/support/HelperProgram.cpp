#include "support/HelperProgram.h"

extern char** environ;

namespace test {

pid_t startHelperProgram(const std::filesystem::path& machineRoot, const std::string& program,
                         const std::vector<std::string>& arguments)
{
    // The helper boots this machine and no other, whatever machine the test's own environment names.
    return spawnOnMachine(machineRoot, program, arguments, {}, "MONOVUE_MACHINE", nullptr);
}

pid_t spawnOnMachine(const std::filesystem::path& machineRoot, const std::string& program,
                     const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                     const std::string& leftOut, const posix_spawn_file_actions_t* actions)
{
    std::vector<std::string> variables{"MONOVUE_MACHINE_ROOT=" + machineRoot.string()};
    variables.insert(variables.end(), environment.begin(), environment.end());
    for (char** variable = environ; *variable; ++variable) {
        if (std::string(*variable).rfind(leftOut, 0) != 0)
            variables.emplace_back(*variable);
    }
    std::vector<char*> envp;
    for (std::string& entry : variables)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), actions, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return child;
}

} // namespace test
