// How soon after a start the program hands its page to the browser: the program started as a
// user starts it (no "startup_folder"), on the default machine at real clock speed, as its own
// process, timed from its start until it prints the page's opening file
// ("Monovue's page: file://..."), which is the moment the browser is sent there. The page shell
// then says "Looking for monitors..." until the DDC/CI plug-in has enumerated, and fills in.
//
// Five starts on one machine root (the first installs the pages into it); `median_ms` and
// `slowest_ms` are host time, as the person waiting sees it. The target is 1,500 ms; the run
// fails when the median is over it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kTargetMs = 1500;
constexpr const char* kHandOff = "Monovue's page: file://";

// Starts the program with its standard output on a pipe; the milliseconds until it announced its
// page, or a negative value when it did not within a minute.
double startToHandOffMs(const fs::path& root)
{
    int output[2];
    if (pipe(output) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    char program[] = MONOVUE_EXECUTABLE;
    char* arguments[] = {program, nullptr};
    setenv("MONOVUE_MACHINE_ROOT", root.c_str(), 1);
    const Clock::time_point start = Clock::now();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program, &actions, nullptr, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    double elapsedMs = -1;
    if (spawned == 0) {
        std::string received;
        const Clock::time_point giveUp = start + std::chrono::minutes(1);
        while (Clock::now() < giveUp && received.find(kHandOff) == std::string::npos) {
            pollfd ready{output[0], POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0)
                continue;
            char chunk[4096];
            const ssize_t count = read(output[0], chunk, sizeof chunk);
            if (count <= 0)
                break;
            received.append(chunk, static_cast<size_t>(count));
            if (received.find(kHandOff) != std::string::npos)
                elapsedMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        }
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
    }
    close(output[0]);
    return elapsedMs;
}

void startToPageHandOff(benchmark::State& state)
{
    const fs::path root = fs::temp_directory_path() / ("monovue-start-bench-" + std::to_string(getpid()));
    fs::remove_all(root);
    // The embedded default machine at its own (real) speed, and no browser started.
    unsetenv("MONOVUE_MACHINE");
    unsetenv("MONOVUE_BROWSER");
    std::vector<double> times;
    for (auto _ : state) {
        const double ms = startToHandOffMs(root);
        if (ms < 0) {
            state.SkipWithError("the program announced no page within a minute");
            break;
        }
        times.push_back(ms);
    }
    fs::remove_all(root);
    if (times.empty())
        return;
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["slowest_ms"] = times.back();
    state.counters["target_ms"] = kTargetMs;
    if (times[times.size() / 2] > kTargetMs)
        state.SkipWithError("the page is handed over later than its 1.5 s target");
}
BENCHMARK(startToPageHandOff)->Iterations(5)->Unit(benchmark::kSecond);

} // namespace
