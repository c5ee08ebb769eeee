#include "sim/Machine.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace sim {
namespace {

std::mutex g_machinesMutex;
std::atomic<Machine*> g_current{nullptr};
// Every machine this process booted; replaced ones are kept (see Machine::start). Never
// destroyed, as the kernel's state is not: a thread that the host runs only as the process
// exits still asks for its machine's clock.
std::vector<std::unique_ptr<Machine>>& allMachines()
{
    static auto* machines = new std::vector<std::unique_ptr<Machine>>;
    return *machines;
}

const char* environment(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// "2026-12-12T08:30:00" read as the machine's local time; returns milliseconds since 1970 UTC.
int64_t parseLocalDateTime(const std::string& text, int utcOffsetMinutes)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6 || mo < 1 || mo > 12 ||
        d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
        throw std::runtime_error("machine description: clock start \"" + text + "\" is not YYYY-MM-DDTHH:MM:SS");
    const int64_t localMs = unixMsFromCalendar(CalendarTime{y, mo, d, h, mi, s, 0, 0});
    return localMs - int64_t{utcOffsetMinutes} * 60000;
}

} // namespace

Machine& Machine::current()
{
    if (Machine* machine = g_current.load(std::memory_order_acquire))
        return *machine;
    std::lock_guard lock(g_machinesMutex);
    if (Machine* machine = g_current.load(std::memory_order_acquire))
        return *machine;
    Options options;
    if (const char* file = environment("MONOVUE_MACHINE"))
        options.descriptionFile = file;
    if (const char* root = environment("MONOVUE_MACHINE_ROOT"))
        options.root = root;
    allMachines().push_back(std::make_unique<Machine>(options));
    g_current.store(allMachines().back().get(), std::memory_order_release);
    return *allMachines().back();
}

Machine& Machine::start(const Options& options)
{
    auto machine = std::make_unique<Machine>(options);
    std::lock_guard lock(g_machinesMutex);
    allMachines().push_back(std::move(machine));
    g_current.store(allMachines().back().get(), std::memory_order_release);
    return *allMachines().back();
}

Machine& Machine::restart()
{
    // A description file is read again, as a real reboot would see a changed machine.
    return start(current().options());
}

Machine::Machine(const Options& options) : options_(options)
{
    pugi::xml_parse_result parsed;
    if (!options.descriptionText.empty()) {
        parsed = document_.load_string(options.descriptionText.c_str());
        source_ = "text";
    } else if (!options.descriptionFile.empty()) {
        parsed = document_.load_file(options.descriptionFile.c_str());
        source_ = options.descriptionFile.string();
    } else {
        parsed = document_.load_string(defaultMachineDescription());
        source_ = "embedded default";
    }
    if (!parsed)
        throw std::runtime_error("machine description " + source_ + ": " + parsed.description() + " at offset " +
                                 std::to_string(parsed.offset));
    const pugi::xml_node machine = description();
    if (std::string(machine.name()) != "machine" || !*machine.attribute("name").value())
        throw std::runtime_error("machine description " + source_ + ": the root must be <machine name=\"...\">");
    name_ = machine.attribute("name").value();
    // The name becomes a folder below the machines' folder; it must not lead out of it.
    if (name_ == "." || name_ == ".." || name_.find_first_of("/\\") != std::string::npos)
        throw std::runtime_error("machine description " + source_ + ": the name \"" + name_ +
                                 "\" is not a folder name");
    root_ = options.root.empty() ? defaultRoot(name_) : options.root;
    std::filesystem::create_directories(root_);

    const pugi::xml_node clock = machine.child("clock");
    const int utcOffset = clock.attribute("utc-offset-minutes").as_int(0);
    const uint64_t uptimeMs = clock.attribute("uptime-ms").as_ullong(3600000);
    const double speed = options.clockSpeed.value_or(clock.attribute("speed").as_double(1.0));
    // "start" is the wall-clock time at which the clock starts; boot was uptime earlier.
    int64_t bootUnixMs;
    if (const char* start = clock.attribute("start").value(); *start) {
        bootUnixMs = parseLocalDateTime(start, utcOffset) - static_cast<int64_t>(uptimeMs);
    } else {
        const auto hostNow = std::chrono::system_clock::now().time_since_epoch();
        bootUnixMs = std::chrono::duration_cast<std::chrono::milliseconds>(hostNow).count() -
                     static_cast<int64_t>(uptimeMs);
    }
    clock_ = std::make_unique<Clock>(speed, uptimeMs, bootUnixMs, utcOffset, clock.attribute("stepped").as_bool(false));

    const char* echo = environment("MONOVUE_DEBUG_OUTPUT");
    debugOutput_.setEcho(echo && std::string(echo) == "stderr");
}

std::filesystem::path Machine::defaultRoot(const std::string& machineName)
{
    std::filesystem::path base;
    if (const char* state = environment("XDG_STATE_HOME"))
        base = state;
    else if (const char* home = environment("HOME"))
        base = std::filesystem::path(home) / ".local" / "state";
    else
        base = std::filesystem::temp_directory_path();
    return base / "monovue" / "machines" / machineName;
}

} // namespace sim
