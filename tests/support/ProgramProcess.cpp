#include "support/ProgramProcess.h"

#include "support/HelperProgram.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace test {

ProgramProcess::ProgramProcess(const std::filesystem::path& machineRoot, const std::string& program,
                               const std::vector<std::string>& arguments, const std::vector<std::string>& environment)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDERR_FILENO);
    // Only the machine named here, and no browser the test's environment names.
    child_ = spawnOnMachine(machineRoot, program, arguments, environment, "MONOVUE_", &actions);
    started_ = child_ > 0;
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

int ProgramProcess::waitForExit(int wallSeconds)
{
    if (child_ <= 0)
        return -1;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(wallSeconds);
    do {
        int status = 0;
        const pid_t ended = waitpid(child_, &status, WNOHANG);
        if (ended == child_) {
            child_ = -1;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (ended < 0)
            return -1;
        usleep(50000);
    } while (std::chrono::steady_clock::now() < giveUp);
    return -1;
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
