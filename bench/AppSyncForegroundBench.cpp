// The foreground alternating 100 times in one second between two stored applications ("Racing"
// and "FPS") on one of the brand's application-key monitors, through the program's product and
// its real DDC/CI and displays plug-ins. Reports the polls the application-sync plug-in ran, the
// Set VCP 0xDC (colour mode) requests the monitor got, and the machine time from the last change
// until the monitor holds the last application's mode, beside the monitor's slot (its interval
// between two back-to-back requests, measured in the same run). Machine time is stepped, so a
// busy host changes nothing measured.
//
// Bounds, checked: no poll runs on the thread that delivers the events, and the monitor holds
// the last mode within two slots. Polls coalesce only while the plug-in's thread is busy: a poll
// that hands its write to the DDC/CI plug-in's queue is done long before the next change 10 ms
// later, so polls_run shows whether any merged; the monitor's pacing merges the writes
// (set_vcp_dc).
#include <AppSyncPlugin_TAVO.h>
#include <AppSyncStore.h>
#include <DdcPlugin.h>
#include <IDisplay.h>
#include <PluginBuilder.h>
#include <Product.h>
#include <ProductBuilders.h>

#include <sim/Desktop.h>
#include <sim/Machine.h>
#include <sim/ddcci/DdcCiMonitors.h>
#include <support/AppSyncMachineDescription.h>
#include <support/WaitUntil.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int kColourMode = 0xDC;
constexpr int kRacing = 17;
constexpr int kFps = 19;
constexpr int kChanges = 100;
constexpr DWORD kChangeSpacingMs = 10; // 100 changes in one second
constexpr uint8_t kDdcCiAddress = 0x37;
constexpr uint8_t kSetVcp = 0x03;
// Far beyond what pacing needs: a slower result is reported, not cut short.
constexpr DWORD kPatienceMs = 60000;

// The brand's plug-in, counting its polls and those run on the events' thread.
class CountingAppSync : public VMK::AppSyncPlugin_TAVO {
public:
    using AppSyncPlugin_TAVO::AppSyncPlugin_TAVO;

    static inline std::atomic<int> polls{0};
    static inline std::atomic<int> pollsOnEventThread{0};
    static inline std::atomic<DWORD> eventThread{0};

protected:
    void pollTick() override
    {
        ++polls;
        if (GetCurrentThreadId() == eventThread.load())
            ++pollsOnEventThread;
        AppSyncPlugin_TAVO::pollTick();
    }
};

// The application-sync machine with the program's product, "Painter" stored with "Racing" and
// the viewer "One" with "FPS", both windows on the left monitor.
class ForegroundDesk {
public:
    ForegroundDesk()
        : root_(std::filesystem::temp_directory_path() /
                ("monovue-appsync-bench-" + std::to_string(GetCurrentProcessId())))
    {
        sim::Machine::Options options;
        options.descriptionText = test::appSyncBrandMachineDescription();
        options.root = root_;
        options.clockSpeed = 50.0; // the start's waits pass quickly; the measurement is stepped
        sim::Machine::start(options);
        VMK::ProductBuilders builders = VMK::productBuilders();
        builders.plugins[VMK::kAppSyncPluginId] = VMK::pluginBuilderOf<CountingAppSync>();
        product_ = std::make_unique<VMK::Product>(nullptr, nullptr, builders);
        product_->start();
        plugin_ = dynamic_cast<CountingAppSync*>(product_->getPlugin(VMK::kAppSyncPluginId));
        ddc_ = dynamic_cast<VMK::DdcPlugin*>(product_->getPlugin(VMK::kDdcPluginId));
        if (plugin_ == nullptr || ddc_ == nullptr ||
            !test::waitUntil([this] { return plugin_->getState() == VMK::kPluginRunning; }, kPatienceMs))
            throw std::runtime_error("the application-sync plug-in did not start");
        showOnPage(test::kLeftDisplay);
        store(L"C:\\Program Files\\Tintwell\\Painter\\painter.exe", L"Painter", L"Racing");
        store(L"#dllhost.exe#one", L"One", L"FPS");
        painter_ = windowOf(L"sketch.png - Painter");
        viewer_ = windowOf(L"Viewer - One");
    }
    ~ForegroundDesk()
    {
        machine().clock().setStepped(false);
        product_->stop();
        product_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    sim::Machine& machine() { return sim::Machine::current(); }
    sim::I2cBus& leftBus() { return machine().component<sim::DdcCiMonitors>().bus("left"); }

    // Brings one of the two applications to the front, as a click does, and delivers the
    // foreground event as the program's WinEvent hook does.
    void bringToFront(bool painter)
    {
        machine().component<sim::Desktop>().setForeground(painter ? painter_ : viewer_);
        product_->fireSystemEvent(6, nullptr);
    }

    int modeOfLeft()
    {
        const auto feature = machine().component<sim::DdcCiMonitors>().responder("left")->feature(kColourMode);
        return feature ? static_cast<int>(feature->current) : -1;
    }

    // Two colour-mode writes sent back to back; the interval between them on the bus (ms): the
    // monitor's pause after a change of colour mode included.
    uint64_t measureSlotMs()
    {
        leftBus().clearLog();
        ddc_->setVcpSync(test::kLeftDisplay, kColourMode, kRacing);
        ddc_->setVcpSync(test::kLeftDisplay, kColourMode, kFps);
        const std::vector<uint64_t> requests = requestTimesUs(kSetVcp, kColourMode);
        if (requests.size() < 2)
            throw std::runtime_error("the monitor did not take two colour-mode writes");
        return (requests[1] - requests[0]) / 1000;
    }

    // Machine times (us) of the requests of that kind and code the left monitor got.
    std::vector<uint64_t> requestTimesUs(uint8_t kind, uint8_t code)
    {
        std::vector<uint64_t> times;
        for (const sim::I2cTransaction& transaction : leftBus().log()) {
            const std::vector<uint8_t>& bytes = transaction.bytes;
            if (transaction.address == kDdcCiAddress && transaction.direction == sim::I2cTransaction::Direction::Write &&
                bytes.size() >= 4 && bytes[2] == kind && bytes[3] == code)
                times.push_back(transaction.timeUs);
        }
        return times;
    }

private:
    void showOnPage(DWORD display)
    {
        auto* displays = dynamic_cast<VMK::IDisplay*>(product_->getPlugin(VMK::kDisplaysPluginId));
        displays->setCurrentDisplay(display);
        VMK::DisplayInfo info;
        std::wstring uid;
        displays->getDisplayInfo(display, info);
        displays->getUid(info, uid);
        if (!test::waitUntil([&] { return VMK::AppSyncStore::existing()->getContext() == uid; }, kPatienceMs))
            throw std::runtime_error("the store did not take the left monitor's actions");
    }
    void store(const std::wstring& key, const std::wstring& name, const std::wstring& action)
    {
        plugin_->addApp(name, key);
        VMK::AppTuningRecord found;
        if (!VMK::AppSyncStore::existing()->findRecord(VMK::AppID(key, name, L"", 0, 0), found))
            throw std::runtime_error("an application was not stored");
        plugin_->setAppAction(found.id, action, 0);
    }
    uint32_t windowOf(const std::wstring& title)
    {
        for (const sim::DesktopWindow& window : machine().component<sim::Desktop>().windows()) {
            if (window.title == title)
                return window.handle;
        }
        throw std::runtime_error("the machine has no such window");
    }

    std::filesystem::path root_;
    std::unique_ptr<VMK::Product> product_;
    CountingAppSync* plugin_ = nullptr;
    VMK::DdcPlugin* ddc_ = nullptr;
    uint32_t painter_ = 0;
    uint32_t viewer_ = 0;
};

void alternateForeground(benchmark::State& state)
{
    ForegroundDesk desk;
    sim::Clock& clock = desk.machine().clock();
    clock.setStepped(true);
    CountingAppSync::eventThread = GetCurrentThreadId();
    double polls = 0, setVcp = 0, settleMs = 0, slotMs = 0;
    bool painterLast = false;
    for (auto _ : state) {
        const uint64_t slot = desk.measureSlotMs();
        desk.leftBus().clearLog();
        const int pollsBefore = CountingAppSync::polls.load();
        const uint64_t start = clock.nowMs();
        bool painter = !painterLast;
        for (int change = 0; change < kChanges; ++change) {
            const uint64_t due = start + uint64_t{kChangeSpacingMs} * change;
            const uint64_t now = clock.nowMs();
            if (due > now)
                Sleep(static_cast<DWORD>(due - now));
            painter = change % 2 == 0 ? !painterLast : painterLast;
            desk.bringToFront(painter);
        }
        const uint64_t lastChangeUs = clock.nowUs();
        const int lastMode = painter ? kRacing : kFps;
        if (!test::waitUntil([&] { return desk.modeOfLeft() == lastMode; }, kPatienceMs)) {
            state.SkipWithError("the monitor never got the last application's mode");
            return;
        }
        // Every poll queued by then has run: the plug-in's thread has nothing left to do.
        Sleep(static_cast<DWORD>(4 * slot));
        const std::vector<uint64_t> writes = desk.requestTimesUs(kSetVcp, kColourMode);
        const uint64_t settledUs = writes.empty() ? lastChangeUs : std::max(writes.back(), lastChangeUs);
        const int pollsRun = CountingAppSync::polls.load() - pollsBefore;
        const double settled = static_cast<double>(settledUs - lastChangeUs) / 1000.0;
        if (CountingAppSync::pollsOnEventThread.load() != 0)
            state.SkipWithError("a poll ran on the thread that delivered the events");
        else if (settled > 2.0 * static_cast<double>(slot))
            state.SkipWithError("the monitor took longer than two slots to get the last mode");
        polls += pollsRun;
        setVcp += static_cast<double>(writes.size());
        settleMs += settled;
        slotMs += static_cast<double>(slot);
        state.SetIterationTime(static_cast<double>(settledUs / 1000 - start) / 1000.0);
        painterLast = painter;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["changes"] = kChanges;
    state.counters["polls_run"] = polls / iterations;
    state.counters["set_vcp_dc"] = setVcp / iterations;
    state.counters["last_mode_after_ms"] = settleMs / iterations;
    state.counters["ddc_slot_ms"] = slotMs / iterations;
}
BENCHMARK(alternateForeground)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
