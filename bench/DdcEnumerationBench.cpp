// How long the DDC/CI plug-in of the program's product takes to enumerate, on the default
// machine (a DDC/CI monitor and one without DDC/CI) and on a desk with four well-behaved DDC/CI
// monitors, all on stepped machine time, so the figures are the machine's and not the host's.
// The eight-monitor desk (one card; two monitors without DDC/CI, one asleep) is set against the
// sum of what each of its monitors costs alone on a machine: one monitor's failure must not make
// the others' enumeration repeat work. Each iteration starts the product on a fresh machine root (the capabilities strings are read
// from the monitors) and then once more on the same root (they are stored by then). Reported on
// the machine clock: the time until the plug-in runs, per DDC/CI monitor, the Get VCP requests
// each DDC/CI monitor received and the machine time one of them took on average (every
// transaction of the enumeration counted, the capabilities' requests among them).
#include "EightMonitorDesk.h"
#include "FourMonitorDesk.h"

#include <DdcPlugin.h>
#include <Product.h>

#include <sim/Machine.h>
#include <sim/ddcci/DdcCiMonitors.h>
#include <support/WaitUntil.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint8_t kDdcCiAddress = 0x37;
constexpr DWORD kPatienceMs = 600000;

struct Enumeration {
    double ms = 0;         // from the product's start until the plug-in runs
    double getVcp = 0;     // Get VCP requests per DDC/CI monitor
    double requests = 0;   // every DDC/CI request per DDC/CI monitor
};

// Starts the product on the machine as it stands and waits until the DDC/CI plug-in runs.
Enumeration enumerate(const std::vector<std::string>& ddcMonitors)
{
    sim::Machine& machine = sim::Machine::current();
    for (const std::string& monitor : ddcMonitors)
        machine.component<sim::DdcCiMonitors>().bus(monitor).clearLog();
    const uint64_t start = machine.clock().nowMs();
    auto product = std::make_unique<VMK::Product>(nullptr, nullptr);
    product->start();
    auto* plugin = dynamic_cast<VMK::DdcPlugin*>(product->getPlugin(VMK::kDdcPluginId));
    if (plugin == nullptr ||
        !test::waitUntil([plugin] { return plugin->getState() == VMK::kPluginRunning; }, kPatienceMs))
        throw std::runtime_error("the DDC/CI plug-in did not start");
    Enumeration result;
    result.ms = static_cast<double>(machine.clock().nowMs() - start);
    for (const std::string& monitor : ddcMonitors)
        for (const sim::I2cTransaction& transaction : machine.component<sim::DdcCiMonitors>().bus(monitor).log()) {
            if (transaction.address != kDdcCiAddress || transaction.direction != sim::I2cTransaction::Direction::Write ||
                transaction.bytes.size() < 4)
                continue;
            result.requests += 1;
            if (transaction.bytes[2] == 0x01)
                result.getVcp += 1;
        }
    if (!ddcMonitors.empty()) {
        result.getVcp /= static_cast<double>(ddcMonitors.size());
        result.requests /= static_cast<double>(ddcMonitors.size());
    }
    product->stop();
    return result;
}

// Boots the machine on a fresh root and enumerates twice: with the capabilities read from the
// monitors, then with them stored.
std::pair<Enumeration, Enumeration> coldAndWarm(const std::string& name, const std::string& description,
                                                const std::vector<std::string>& ddcMonitors)
{
    // A root of its own for each machine: what the machine before left running writes into its own.
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("monovue-enumeration-bench-" + std::to_string(GetCurrentProcessId()) + "-" + name);
    std::filesystem::remove_all(root);
    sim::Machine::Options options;
    options.descriptionText = description;
    options.root = root;
    sim::Machine::start(options).clock().setStepped(true);
    const Enumeration cold = enumerate(ddcMonitors);
    const Enumeration warm = enumerate(ddcMonitors);
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    return {cold, warm};
}

void measure(benchmark::State& state, const std::string& name, const std::string& description,
             const std::vector<std::string>& ddcMonitors)
{
    Enumeration first, later;
    for (auto _ : state) {
        const auto [cold, warm] = coldAndWarm(name, description, ddcMonitors);
        first.ms += cold.ms;
        first.getVcp += cold.getVcp;
        first.requests += cold.requests;
        later.ms += warm.ms;
        later.getVcp += warm.getVcp;
        later.requests += warm.requests;
        state.SetIterationTime((cold.ms + warm.ms) / 1000.0);
    }
    const double iterations = static_cast<double>(state.iterations());
    const double monitors = static_cast<double>(ddcMonitors.size());
    state.counters["first_start_ms"] = first.ms / iterations;
    state.counters["first_ms_per_monitor"] = first.ms / iterations / monitors;
    state.counters["first_get_vcp_per_monitor"] = first.getVcp / iterations;
    state.counters["later_start_ms"] = later.ms / iterations;
    state.counters["later_ms_per_monitor"] = later.ms / iterations / monitors;
    state.counters["later_get_vcp_per_monitor"] = later.getVcp / iterations;
    state.counters["later_ms_per_request"] = later.requests > 0 ? later.ms / monitors / later.requests : 0;
}

void defaultMachine(benchmark::State& state)
{
    measure(state, "default", sim::defaultMachineDescription(), {"dell-s2817q"});
}
BENCHMARK(defaultMachine)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void fourMonitors(benchmark::State& state)
{
    measure(state, "four", bench::fourMonitorDesk(R"(<clock stepped="true"/>)"), {"one", "two", "three", "four"});
}
BENCHMARK(fourMonitors)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

std::vector<std::string> answeringOf(const std::vector<bench::DeskMonitor>& monitors)
{
    std::vector<std::string> ids;
    for (const bench::DeskMonitor& monitor : monitors)
        if (monitor.kind == bench::DeskMonitor::Kind::Answering)
            ids.push_back(monitor.id);
    return ids;
}

void eightMonitors(benchmark::State& state)
{
    const std::vector<bench::DeskMonitor>& monitors = bench::eightMonitors();
    measure(state, "eight", bench::oneCardDesk(R"(<clock stepped="true"/>)", monitors), answeringOf(monitors));
}
BENCHMARK(eightMonitors)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Each of the eight alone on a machine; the counters are the sums, the yardstick of the desk.
void eightMonitorsEachAlone(benchmark::State& state)
{
    double first = 0, later = 0, answering = 0;
    for (auto _ : state) {
        double cold = 0, warm = 0;
        for (const bench::DeskMonitor& monitor : bench::eightMonitors()) {
            const std::vector<bench::DeskMonitor> alone = {monitor};
            const auto [one, again] =
                coldAndWarm("alone-" + monitor.id, bench::oneCardDesk(R"(<clock stepped="true"/>)", alone), answeringOf(alone));
            cold += one.ms;
            warm += again.ms;
            if (monitor.kind == bench::DeskMonitor::Kind::Answering)
                answering += one.ms;
        }
        first += cold;
        later += warm;
        state.SetIterationTime((cold + warm) / 1000.0);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["first_start_ms"] = first / iterations;
    state.counters["later_start_ms"] = later / iterations;
    state.counters["first_ms_per_answering_monitor"] = answering / iterations / answeringOf(bench::eightMonitors()).size();
}
BENCHMARK(eightMonitorsEachAlone)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
