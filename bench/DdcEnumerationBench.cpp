// How long the DDC/CI plug-in of the program's product takes to enumerate, on the default
// machine (a DDC/CI monitor and one without DDC/CI) and on a desk with four well-behaved DDC/CI
// monitors, all on stepped machine time, so the figures are the machine's and not the host's.
// Each iteration starts the product on a fresh machine root (the capabilities strings are read
// from the monitors) and then once more on the same root (they are stored by then). Reported on
// the machine clock: the time until the plug-in runs, per DDC/CI monitor, the Get VCP requests
// each DDC/CI monitor received and the machine time one of them took on average (every
// transaction of the enumeration counted, the capabilities' requests among them).
#include <DdcPlugin.h>
#include <Product.h>

#include <sim/Machine.h>
#include <sim/ddcci/DdcCiMonitors.h>
#include <support/TestEdids.h>
#include <support/WaitUntil.h>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr uint8_t kDdcCiAddress = 0x37;
constexpr DWORD kPatienceMs = 600000;

std::string ddcMonitor(const std::string& id, const std::string& output, const std::string& edid)
{
    return R"(
    <monitor id=")" + id + R"(" output=")" + output + R"(">
      <edid>)" + test::edidHex(edid) + R"(</edid>
      <ddcci vcp-version="2.1">
        <capabilities>(prot(monitor)type(LCD)model(P2414H)cmds(01 02 03 07 0C E3 F3)vcp(02 04 05 08 10 12 14(05 08 0B 0C) 16 18 1A 60(01 03 0F) C9 DF)mccs_ver(2.1))</capabilities>
        <vcp code="10" max="100" current="75"/>
        <vcp code="12" max="100" current="75"/>
        <vcp code="14" kind="non-continuous" max="0x0C" current="0x05" values="05 08 0B 0C"/>
        <vcp code="60" kind="non-continuous" max="0x0F" current="0x0F" values="01 03 0F"/>
        <vcp code="C9" max="0xFFFF" current="0x0102" read-only="true"/>
      </ddcci>
    </monitor>)";
}

// Four well-behaved monitors on two graphics cards.
std::string fourMonitorDesk()
{
    return R"(<machine name="four-monitor-desk"><clock stepped="true"/><displays>
  <adapter name="NVIDIA GeForce RTX 3060" vendor-id="10de" device-id="2504" sources="4">)" +
           ddcMonitor("one", "displayport", "021_Dell_DEL40EE") + ddcMonitor("two", "hdmi", "030_AOC_AOC2701") + R"(
  </adapter>
  <adapter name="Intel(R) UHD Graphics 620" vendor-id="8086" device-id="5917" sources="3">)" +
           ddcMonitor("three", "displayport", "025_BenQ_BNQ7F05") + ddcMonitor("four", "hdmi", "055_AOC_AOC2270") + R"(
  </adapter>
</displays></machine>)";
}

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
    result.getVcp /= static_cast<double>(ddcMonitors.size());
    result.requests /= static_cast<double>(ddcMonitors.size());
    product->stop();
    return result;
}

void measure(benchmark::State& state, const std::string& name, const std::string& description,
             const std::vector<std::string>& ddcMonitors)
{
    Enumeration first, later;
    for (auto _ : state) {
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
        first.ms += cold.ms;
        first.getVcp += cold.getVcp;
        first.requests += cold.requests;
        later.ms += warm.ms;
        later.getVcp += warm.getVcp;
        later.requests += warm.requests;
        state.SetIterationTime((cold.ms + warm.ms) / 1000.0);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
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
    measure(state, "four", fourMonitorDesk(), {"one", "two", "three", "four"});
}
BENCHMARK(fourMonitors)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
