// A preset of 12 VCP values loaded on the DELL of the default machine, through the program's
// product: reports the Set VCP requests the monitor received (exactly 12 expected) and the
// machine time from the load to "load_job_completed" in DDC slots, a slot being the DELL's
// interval between two back-to-back writes measured in the same run. A preset should cost no
// more slots than it has values.
#include <DataEventArgs.h>
#include <IDataEvent.h>
#include <IDdc.h>
#include <IStorage.h>
#include <PresetPlugin.h>
#include <Product.h>

#include <sim/Machine.h>
#include <sim/ddcci/DdcCiMonitors.h>
#include <support/WaitUntil.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kDell = 0x10001;
const char* const kDellMonitor = "dell-s2817q";
constexpr uint8_t kDdcCiAddress = 0x37;
constexpr DWORD kPatienceMs = 120000;
constexpr int kValues = 12;

class LoadCompletions : public VMK::IDataEvent {
public:
    void onDataEvent(int, VMK::DataEventArgs* args) override
    {
        if (args != nullptr && args->key == L"load_job_completed")
            ++count;
    }
    void onDataEvent2(int, VMK::DataEventArgs*) override {}
    std::atomic<int> count{0};
};

class PresetDesk {
public:
    PresetDesk()
        : root_(std::filesystem::temp_directory_path() / ("monovue-preset-bench-" + std::to_string(GetCurrentProcessId())))
    {
        sim::Machine::Options options;
        options.root = root_;
        sim::Machine::start(options);
        product_ = std::make_unique<VMK::Product>(nullptr, nullptr);
        product_->start();
        presets_ = dynamic_cast<VMK::PresetPlugin*>(product_->getPlugin(VMK::kPresetPluginId));
        ddc_ = dynamic_cast<VMK::IDdc*>(product_->getPlugin(VMK::kDdcPluginId));
        if (presets_ == nullptr || ddc_ == nullptr || !test::waitUntil([this] {
                return presets_->getState() == VMK::kPluginRunning &&
                       product_->getPlugin(VMK::kDdcPluginId)->getState() == VMK::kPluginRunning;
            }, kPatienceMs))
            throw std::runtime_error("the presets plug-in did not start");
        product_->addListener(VMK::kDataEventKind, VMK::kPresetPluginId, static_cast<VMK::IDataEvent*>(&completions));
        VMK::VcpPairs twelve;
        const int codes[] = {0x10, 0x12, 0x16, 0x18, 0x1A};
        for (int i = 0; i < kValues; ++i)
            twelve.emplace_back(codes[i % 5], 20 + i);
        presets_->setPairs(kDell, L"Twelve", twelve);
    }
    ~PresetDesk()
    {
        product_->stop();
        product_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    sim::Machine& machine() { return sim::Machine::current(); }
    VMK::PresetPlugin& presets() { return *presets_; }
    VMK::IDdc& ddc() { return *ddc_; }

    // Machine times (µs) of the Set VCP requests the DELL acknowledged.
    std::vector<uint64_t> setVcpTimes()
    {
        std::vector<uint64_t> times;
        for (const sim::I2cTransaction& transaction : machine().component<sim::DdcCiMonitors>().bus(kDellMonitor).log()) {
            const std::vector<uint8_t>& bytes = transaction.bytes;
            if (transaction.address == kDdcCiAddress && transaction.direction == sim::I2cTransaction::Direction::Write &&
                transaction.acknowledged && bytes.size() == 7 && bytes[2] == 0x03)
                times.push_back(transaction.timeUs);
        }
        return times;
    }
    void clearBus() { machine().component<sim::DdcCiMonitors>().bus(kDellMonitor).clearLog(); }

    LoadCompletions completions;

private:
    std::filesystem::path root_;
    std::unique_ptr<VMK::Product> product_;
    VMK::PresetPlugin* presets_ = nullptr;
    VMK::IDdc* ddc_ = nullptr;
};

void loadTwelveValuePreset(benchmark::State& state)
{
    PresetDesk desk;
    sim::Clock& clock = desk.machine().clock();
    desk.clearBus();
    desk.ddc().setVcpSync(kDell, 0x10, 40);
    desk.ddc().setVcpSync(kDell, 0x10, 41);
    const std::vector<uint64_t> pair = desk.setVcpTimes();
    if (pair.size() != 2) {
        state.SkipWithError("the two back-to-back writes did not reach the monitor");
        return;
    }
    const double slotUs = static_cast<double>(pair[1] - pair[0]);
    double requests = 0, slots = 0;
    for (auto _ : state) {
        desk.clearBus();
        const int before = desk.completions.count.load();
        const uint64_t start = clock.nowUs();
        desk.presets().load(kDell, L"Twelve");
        if (!test::waitUntil([&] { return desk.completions.count.load() > before; }, kPatienceMs)) {
            state.SkipWithError("the load never completed");
            return;
        }
        const uint64_t end = clock.nowUs();
        requests += static_cast<double>(desk.setVcpTimes().size());
        slots += static_cast<double>(end - start) / slotUs;
        state.SetIterationTime(static_cast<double>(end - start) / 1e6);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["set_vcp_requests"] = requests / iterations;
    state.counters["ddc_slots"] = slots / iterations;
    state.counters["slot_ms"] = slotUs / 1000.0;
}
BENCHMARK(loadTwelveValuePreset)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
