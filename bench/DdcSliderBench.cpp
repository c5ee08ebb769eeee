// A brightness slider dragged across 100 values in one second on two DDC/CI monitors, as the
// user interface drives it: one asynchronous write per monitor and movement. Reports how many
// Set VCP requests reach each monitor (queued writes of one code replace each other, so the
// monitors' pacing decides) and how long after the last movement each monitor has its final
// value, both on the machine clock.
#include <DdcPlugin.h>
#include <Product.h>

#include <sim/Machine.h>
#include <sim/ddcci/DdcCiMonitors.h>
#include <support/TestEdids.h>
#include <support/WaitUntil.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Drags a brightness slider through 100 values on a simulated two-monitor desk, sending one
// asynchronous Set VCP write to each display per movement, then waits until both monitors hold the
// final value. SliderDesk starts the product, waits for the DDC/CI plug-in to run and reads each
// brightness once, so enumeration is finished before any drag is timed. Each iteration clears the
// bus logs, drags, then counts the Set VCP brightness requests in each log and takes the latest
// one as the end of the drag. The iteration time is set by hand on the machine clock, from the
// first movement to that last request.
constexpr int kBrightness = 0x10;
constexpr int kMovements = 100;
constexpr DWORD kMovementSpacingMs = 10; // 100 movements in one second
constexpr uint8_t kDdcCiAddress = 0x37;
// Far beyond what pacing needs: a slower result is reported, not cut short.
constexpr DWORD kArrivalPatienceMs = 60000;

// Both monitors start at brightness 50 and both list code 10 in their capabilities, so the
// slider's writes land on a feature each monitor answers.
std::string twoMonitorDesk()
{
    return R"(<machine name="slider-desk"><displays>
  <adapter name="NVIDIA GeForce RTX 3060" vendor-id="10de" device-id="2504" sources="2">
    <monitor id="left" output="displayport">
      <edid>)" + test::edidHex("021_Dell_DEL40EE") + R"(</edid>
      <ddcci vcp-version="2.1">
        <capabilities>(prot(monitor)type(LCD)model(P2414H)vcp(02 04 10 12 DF)mccs_ver(2.1))</capabilities>
        <vcp code="10" max="100" current="50"/>
        <vcp code="12" max="100" current="50"/>
      </ddcci>
    </monitor>
    <monitor id="right" output="hdmi">
      <edid>)" + test::edidHex("030_AOC_AOC2701") + R"(</edid>
      <ddcci vcp-version="2.2">
        <capabilities>(prot(monitor)model(Q27)vcp(10 12 DF)mccs_ver(2.2))</capabilities>
        <vcp code="10" max="100" current="50"/>
        <vcp code="12" max="100" current="40"/>
      </ddcci>
    </monitor>
  </adapter>
</displays></machine>)";
}

// The program's product on the two-monitor desk, enumerated, with both brightness values read.
class SliderDesk {
public:
    const std::vector<std::string> monitors{"left", "right"};
    // These are the display identifiers handed to the plug-in. The constructor reads brightness
    // from each one, and the drag writes to each one.
    const std::vector<int> displays{0x10001, 0x10002};

    SliderDesk()
        : root_(std::filesystem::temp_directory_path() / ("monovue-slider-bench-" + std::to_string(GetCurrentProcessId())))
    {
        sim::Machine::Options options;
        options.descriptionText = twoMonitorDesk();
        options.root = root_;
        sim::Machine::start(options);
        product_ = std::make_unique<VMK::Product>(nullptr, nullptr);
        product_->start();
        plugin_ = dynamic_cast<VMK::DdcPlugin*>(product_->getPlugin(VMK::kDdcPluginId));
        if (plugin_ == nullptr ||
            !test::waitUntil([this] { return plugin_->getState() == VMK::kPluginRunning; }, kArrivalPatienceMs))
            throw std::runtime_error("the DDC/CI plug-in did not start");
        // A synchronous read of each brightness before measuring shows that both monitors answer.
        // If either cannot be read, the constructor throws instead of producing a benchmark that
        // waits for nothing.
        for (int display : displays) {
            int type = 0, maximum = 0, current = 0;
            if (!plugin_->getVcpSync(display, kBrightness, type, maximum, current))
                throw std::runtime_error("a monitor's brightness could not be read");
        }
    }
    ~SliderDesk()
    {
        // The product is stopped and released before its root folder is removed.
        product_->stop();
        product_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    VMK::IDdc& ddc() { return *plugin_; }
    sim::Machine& machine() { return sim::Machine::current(); }


    // Reads the simulated monitor's own feature state rather than the plug-in's view of it, and
    // returns -1 when the responder has no brightness feature.
    int brightnessOf(size_t monitor)
    {
        const auto feature = machine().component<sim::DdcCiMonitors>().responder(monitors[monitor])->feature(kBrightness);
        return feature ? static_cast<int>(feature->current) : -1;
    }

    // The machine times (ms) of the Set VCP brightness requests the monitor's bus carried.
    std::vector<uint64_t> setBrightnessTimes(size_t monitor)
    {
        std::vector<uint64_t> times;
        for (const sim::I2cTransaction& transaction :
             machine().component<sim::DdcCiMonitors>().bus(monitors[monitor]).log()) {
            // 0x51, 0x84, 0x03 (Set VCP), code, high, low, checksum
            const std::vector<uint8_t>& bytes = transaction.bytes;
            // Only seven-byte writes to the DDC/CI address with opcode 0x03 and code 0x10 count.
            // The microsecond time is truncated to milliseconds.
            if (transaction.address == kDdcCiAddress && transaction.direction == sim::I2cTransaction::Direction::Write &&
                bytes.size() == 7 && bytes[2] == 0x03 && bytes[3] == kBrightness)
                times.push_back(transaction.timeUs / 1000);
        }
        return times;
    }

    void clearBusLogs()
    {
        for (const std::string& monitor : monitors)
            machine().component<sim::DdcCiMonitors>().bus(monitor).clearLog();
    }

private:
    std::filesystem::path root_;
    std::unique_ptr<VMK::Product> product_;
    VMK::DdcPlugin* plugin_ = nullptr;
};

void dragBrightnessSlider(benchmark::State& state)
{
    SliderDesk desk;
    sim::Clock& clock = desk.machine().clock();
    double setVcpPerMonitor = 0, worstLatencyMs = 0;
    bool upwards = true;
    for (auto _ : state) {
        desk.clearBusLogs();
        const uint64_t start = clock.nowMs();
        int value = 0;
        for (int movement = 0; movement < kMovements; ++movement) {
            // Each due time is measured from the drag's start rather than from the previous
            // movement. A slow write therefore does not push back the movements after it.
            const uint64_t due = start + uint64_t{kMovementSpacingMs} * movement;
            const uint64_t now = clock.nowMs();
            if (due > now)
                Sleep(static_cast<DWORD>(due - now));
            // An upward drag sends 1 to 100 and a downward drag sends 99 down to 0. The final
            // value alternates between 100 and 0, so it always differs from what the monitors hold
            // from the previous iteration or from their initial 50.
            value = upwards ? movement + 1 : kMovements - movement - 1;
            for (int display : desk.displays)
                desk.ddc().setVcp(display, kBrightness, value, nullptr);
        }
        const uint64_t lastMovement = clock.nowMs();
        const bool arrived = test::waitUntil(
            [&] { return desk.brightnessOf(0) == value && desk.brightnessOf(1) == value; }, kArrivalPatienceMs);
        // Skipping with an error and returning stops the whole benchmark at the first drag whose
        // final value never arrives.
        if (!arrived) {
            state.SkipWithError("a monitor never got the slider's final value");
            return;
        }
        uint64_t end = lastMovement;
        for (size_t monitor = 0; monitor < desk.monitors.size(); ++monitor) {
            const std::vector<uint64_t> times = desk.setBrightnessTimes(monitor);
            // Each monitor adds its share, so the total is the per-monitor average. For example,
            // 30 and 34 requests add 32.
            setVcpPerMonitor += static_cast<double>(times.size()) / static_cast<double>(desk.monitors.size());
            // The end is the latest Set VCP brightness request on either bus. It is never earlier
            // than the last movement.
            end = std::max(end, times.back());
        }
        worstLatencyMs += static_cast<double>(end - lastMovement);
        state.SetIterationTime(static_cast<double>(end - start) / 1000.0);
        upwards = !upwards;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["set_vcp_per_monitor"] = setVcpPerMonitor / iterations;
    state.counters["final_value_after_ms"] = worstLatencyMs / iterations;
}
// Four iterations alternate the drag's direction: up, down, up, down.
BENCHMARK(dragBrightnessSlider)->UseManualTime()->Iterations(4)->Unit(benchmark::kMillisecond);

} // namespace
