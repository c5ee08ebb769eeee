// Opening the page while other connections to the page server never finish a request: the main
// dialog of the program's product on the default machine, opened ten times through a fresh
// address each (the address's key, the page's cookie, its script and the event stream that hands
// out the session), first alone and then beside 300 such connections held by tests/helpers'
// stranger_flood (another user's when the benchmark runs as root). `failed_openings` must stay
// 0; `open_median_ms` and `open_max_ms` say what the strangers cost the owner's browser.
#include "BridgeProgram.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kOpenings = 10;

// The flood in a process of its own, stopped with the benchmark.
class StrangerFlood {
public:
    StrangerFlood(int port, int count)
    {
        int output[2];
        if (pipe(output) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(output[1], STDOUT_FILENO);
            close(output[0]);
            close(output[1]);
            const std::string portText = std::to_string(port);
            const std::string countText = std::to_string(count);
            execl(MONOVUE_STRANGER_FLOOD, MONOVUE_STRANGER_FLOOD, portText.c_str(), countText.c_str(), nullptr);
            _exit(127);
        }
        close(output[1]);
        FILE* lines = fdopen(output[0], "r");
        char line[128];
        while (lines != nullptr && std::fgets(line, sizeof line, lines) != nullptr) {
            if (std::string(line).rfind("holding ", 0) == 0) {
                holding_ = true;
                break;
            }
        }
        // Its later reports go nowhere once it is stopped; reading them is not needed.
        reports_ = lines;
    }
    ~StrangerFlood()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (reports_ != nullptr)
            std::fclose(reports_);
    }
    bool holding() const { return holding_; }

private:
    pid_t pid_ = -1;
    FILE* reports_ = nullptr;
    bool holding_ = false;
};

int portOf(const std::string& address)
{
    const size_t start = address.find(':', 5) + 1;
    return std::stoi(address.substr(start, address.find('/', start) - start));
}

void openings(benchmark::State& state)
{
    const int strangers = static_cast<int>(state.range(0));
    bench::ScratchProgram program;
    if (!program.running()) {
        state.SkipWithError("the DDC/CI plug-in did not start");
        return;
    }
    bench::DialogThread dialog;
    std::unique_ptr<StrangerFlood> flood;
    if (strangers > 0) {
        flood = std::make_unique<StrangerFlood>(portOf(dialog.address()), strangers);
        if (!flood->holding()) {
            state.SkipWithError("the strangers' connections did not open");
            return;
        }
    }
    for (auto _ : state) {
        std::vector<double> times;
        int failed = 0;
        for (int opening = 0; opening < kOpenings; ++opening) {
            const auto begun = std::chrono::steady_clock::now();
            bench::PageClient page(dialog.freshAddress());
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - begun;
            if (page.connected() && page.call("getData", {"ddc.vcp16"}).has_value())
                times.push_back(took.count());
            else
                ++failed;
        }
        std::sort(times.begin(), times.end());
        state.counters["failed_openings"] = failed;
        state.counters["open_median_ms"] = times.empty() ? 0 : times[times.size() / 2];
        state.counters["open_max_ms"] = times.empty() ? 0 : times.back();
    }
}
BENCHMARK(openings)->Arg(0)->Arg(300)->ArgName("strangers")->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
