// The application page's list: the "appsync" view model builds the configuration text of the
// stored applications (each with its icon file and its list of actions) and sends it to the
// page, for 100 and for 1,000 applications. `ratio_1000_to_100` compares the best time of each
// size; the text is built in one pass, so it stays near 10 (the bound is 12, reported as an
// error when passed).
#include "FakeAppSync.h"

#include <DataEventArgs.h>

#include <viewmodels/AppSyncVM_TAVO.h>

#include <sim/Machine.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// A machine, a product with `count` applications, and the brand's view model over them.
class ConfigDesk {
public:
    explicit ConfigDesk(int count)
        : root_(std::filesystem::temp_directory_path() /
                ("monovue-appsync-config-bench-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(count)))
    {
        sim::Machine::Options options;
        options.root = root_;
        sim::Machine::start(options);
        product_.appSync.actionValues = {L"Standard", L"Racing", L"Movie", L"Reading", L"Game"};
        for (int index = 0; index < count; ++index)
            product_.appSync.add(L"Application number " + std::to_wstring(index), index % 2 ? L"Racing" : L"");
        viewModel_ = std::make_unique<VMK::AppSyncVM_TAVO>(&presenter_);
        viewModel_->init(&product_, &storage_);
    }
    ~ConfigDesk()
    {
        viewModel_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // Builds the text and sends it, as a "setting_changed" notice does; its length.
    size_t send()
    {
        VMK::DataEventArgs changed(L"setting_changed");
        viewModel_->onDataEvent(VMK::kAppSyncPluginId, &changed);
        const size_t length = presenter_.updates.back().size();
        presenter_.updates.clear();
        return length;
    }

private:
    std::filesystem::path root_;
    test::AppSyncProduct product_;
    test::FolderStorage storage_;
    test::FakePresenter presenter_;
    std::unique_ptr<VMK::AppSyncVM_TAVO> viewModel_;
};

void BuildAndSendConfiguration(benchmark::State& state)
{
    ConfigDesk desk(static_cast<int>(state.range(0)));
    size_t length = 0;
    for (auto _ : state)
        length = desk.send();
    state.counters["text_characters"] = static_cast<double>(length);
}
BENCHMARK(BuildAndSendConfiguration)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The best of a few runs, so that a busy host's pauses do not count.
double bestSeconds(ConfigDesk& desk, int runs)
{
    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(desk.send());
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

void ThousandApplicationsCostAtMostTwelveTimesAHundred(benchmark::State& state)
{
    double ratio = 0;
    for (auto _ : state) {
        double hundred = 0;
        {
            ConfigDesk desk(100);
            hundred = bestSeconds(desk, 30);
        }
        ConfigDesk desk(1000);
        ratio = bestSeconds(desk, 10) / hundred;
    }
    state.counters["ratio_1000_to_100"] = ratio;
    if (ratio > 12.0)
        state.SkipWithError("1,000 applications cost more than twelve times 100");
}
BENCHMARK(ThousandApplicationsCostAtMostTwelveTimesAHundred)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
