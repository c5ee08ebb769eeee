#include "PageAnnouncement.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace browser {
namespace {

std::vector<std::string> browserCommand()
{
    const char* named = std::getenv("MONOVUE_BROWSER");
    std::vector<std::string> words;
    std::istringstream text(named ? named : "");
    for (std::string word; text >> word;)
        words.push_back(word);
    return words;
}

// The browser's own messages would bury the program's in the terminal.
void openInBrowser(std::vector<std::string> command, const std::string& address)
{
    command.push_back(address);
    std::vector<char*> arguments;
    for (std::string& word : command)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t browser = 0;
    const int error = posix_spawnp(&browser, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        std::fprintf(stderr, "Monovue: MONOVUE_BROWSER (%s) could not be started: %s\n", arguments[0],
                     std::strerror(error));
        return;
    }
    // Collected when it ends, so that no finished browser lingers as a zombie.
    std::thread([browser] { waitpid(browser, nullptr, 0); }).detach();
}

} // namespace

void announcePage(const std::string& address)
{
    std::printf("Monovue's page: %s\n", address.c_str());
    std::fflush(stdout);
    std::vector<std::string> command = browserCommand();
    if (!command.empty())
        openInBrowser(std::move(command), address);
}

} // namespace browser
