#include "support/ProgramProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

extern char** environ;

namespace test {

ProgramProcess::ProgramProcess(const std::filesystem::path& machineRoot, const std::string& program,
                               const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    std::vector<std::string> variables{"MONOVUE_MACHINE_ROOT=" + machineRoot.string()};
    variables.insert(variables.end(), environment.begin(), environment.end());
    for (char** variable = environ; *variable; ++variable) {
        if (std::string(*variable).rfind("MONOVUE_", 0) != 0)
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

    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    if (posix_spawn(&child_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        child_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    pipe_ = ends[0];
}

ProgramProcess::~ProgramProcess()
{
    if (child_ > 0) {
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }
    if (pipe_ >= 0)
        close(pipe_);
}

bool ProgramProcess::readUntil(const std::string& text, size_t from, int wallSeconds)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(wallSeconds);
    while (output_.find(text, from) == std::string::npos && pipe_ >= 0 &&
           std::chrono::steady_clock::now() < giveUp) {
        pollfd ready{pipe_, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0)
            continue;
        char buffer[4096];
        const ssize_t count = read(pipe_, buffer, sizeof(buffer));
        if (count <= 0)
            break;
        output_.append(buffer, static_cast<size_t>(count));
    }
    return output_.find(text, from) != std::string::npos;
}

} // namespace test
