// The send-to panel's work during a drag, on the default machine's two monitors.
//
// `BM_HoverAgainstALayeredRedraw`, with 99 zones on each monitor: the hover step for one cursor
// position (the hit test and the target decision, no drawing) against one layered redraw of the
// panel (its picture composed from the miniatures and the highlight, then given to a layered
// window), measured in the same run. The hover must cost at most a tenth of a redraw:
// `hover_share_of_redraw` reports the ratio (0.1 at most expected).
//
// `BM_DragMoveOntoAnotherZone` and `BM_ReleaseOverAZone` drag a simulated program's window by
// its title bar through the brand's partition of the program's product, the DELL split in two,
// with the machine's clock at real speed. A move of the cursor from one of the DELL's zones in the
// panel to the other is timed in machine time from the drag-move event until the panel's new
// picture (the highlight moved) is on the screen: the follow step, the hover and the layered
// redraw. A release over a zone is timed from the release until the window stands in that zone.
// Each reports `median_ms`, `mean_ms` (the benchmark's time), `slowest_ms` and `over_one_frame`,
// and fails when the median is over one frame of a 60 Hz screen (16.7 ms).
#include <DPMsgDispatcher.h>
#include <DPPlugin_TAVO.h>
#include <DPSync.h>
#include <PanelTargeting.h>
#include <PartitionMessageQueue.h>
#include <Product.h>
#include <SendToPanel.h>
#include <SystemEventId.h>
#include <WinEventsHookArgs.h>
#include <WindowsMgr.h>
#include <WorkOperation.h>

#include <sim/Desktop.h>
#include <sim/LayeredWindows.h>
#include <sim/Machine.h>
#include <sim/MousePointer.h>
#include <support/CallJob.h>
#include <support/DisplayDefaults.h>
#include <support/EditorWindow.h>
#include <support/PartitionDefaults.h>
#include <support/SnapNotices.h>
#include <support/WaitUntil.h>

#include <benchmark/benchmark.h>
#include <gdiplus.h>
#include <shellscalingapi.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <list>
#include <stdexcept>
#include <thread>

namespace {

constexpr int kZones = 99;
constexpr uint64_t kFrameUs = 16667;
// Far beyond a frame: a slower step is reported, not cut short.
constexpr uint64_t kPatienceUs = 5'000'000;
constexpr int kDell = 1;
constexpr int kHalves = 1; // the layout of two side-by-side zones
constexpr uint32_t kBrandCell = 0xFF461414;

// The program draws with GDI+ from its start (the application starts it).
class GdiplusSession {
public:
    GdiplusSession()
    {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    }
    ~GdiplusSession() { Gdiplus::GdiplusShutdown(token_); }
    GdiplusSession(const GdiplusSession&) = delete;
    GdiplusSession& operator=(const GdiplusSession&) = delete;

private:
    ULONG_PTR token_ = 0;
};

VMK::DisplayInfo screenOn(int32_t id, const wchar_t* adapter, bool primary)
{
    VMK::DisplayInfo record;
    record.displayId = id;
    record.adapterName = adapter;
    record.isPrimary = primary;
    record.isActive = true;
    record.monitorName = L"Monitor";
    return record;
}

// The DELL and the AOC as the displays plug-in lists them.
class TwoScreens : public test::DisplayDefaults {
public:
    bool getScreenInfos(std::list<VMK::DisplayInfo>& records) override
    {
        records = {screenOn(1, L"\\\\.\\DISPLAY1", true), screenOn(2, L"\\\\.\\DISPLAY2", false)};
        return true;
    }
    int getScreenIndex(DWORD display) override { return static_cast<int>(display); }
};

// 99 columns on every monitor.
class ManyZones : public test::PartitionDefaults {
public:
    void getZones(int, VMK::ZoneList& zones) override
    {
        zones.clear();
        for (int i = 0; i < kZones; ++i)
            zones.push_back(VMK::ZoneRect{static_cast<float>(i) / kZones, 0, static_cast<float>(i + 1) / kZones, 1});
    }
    int getLayout(int) override { return 9; }
};

class DragDesk {
public:
    DragDesk()
        : root_(std::filesystem::temp_directory_path() / ("monovue-drag-bench-" + std::to_string(GetCurrentProcessId())))
    {
        sim::Machine::Options options;
        options.root = root_;
        sim::Machine::start(options);
        gdiplus_ = std::make_unique<GdiplusSession>();
        panel_ = std::make_unique<VMK::SendToPanel>(&displays_, &partition_);
        window_ = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, nullptr, nullptr);
    }
    ~DragDesk()
    {
        DestroyWindow(window_);
        panel_.reset();
        gdiplus_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    VMK::SendToPanel& panel() { return *panel_; }
    HWND window() const { return window_; }

private:
    std::filesystem::path root_;
    std::unique_ptr<GdiplusSession> gdiplus_;
    TwoScreens displays_;
    ManyZones partition_;
    std::unique_ptr<VMK::SendToPanel> panel_;
    HWND window_ = nullptr;
};

template <typename Step>
double secondsPerStep(int repeats, Step step)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < repeats; ++i)
        step(i);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / repeats;
}

void BM_HoverAgainstALayeredRedraw(benchmark::State& state)
{
    DragDesk desk;
    VMK::SendToPanel& panel = desk.panel();
    const std::map<int, VMK::DPSlot> slots = panel.slots();
    const VMK::PanelMiniatures zones = panel.miniatureZones();
    const std::map<int, VMK::PanelFrame> frames;
    const VMK::PanelMaps maps{slots, zones, frames};
    if (slots.size() != 2 || zones.at(1).size() != kZones || zones.at(2).size() != kZones) {
        state.SkipWithError("the panel did not arrange two monitors of 99 zones");
        return;
    }
    // The cursor sweeps the second monitor's miniature, whose zones are tested last.
    const RECT slot = slots.at(2).rect;
    VMK::PanelTargeting targeting;
    const auto noFlags = [](int, int) { return 0u; };
    double hover = 0;
    double redraw = 0;
    for (auto _ : state) {
        hover = secondsPerStep(2000, [&](int i) {
            bool redrawNeeded = false;
            const POINT p{slot.left + 10 + i % (slot.right - slot.left - 20), (slot.top + slot.bottom) / 2};
            benchmark::DoNotOptimize(targeting.hover(p, maps, 0x1 | 0x10, noFlags, redrawNeeded));
        });
        redraw = secondsPerStep(20, [&](int) {
            const std::shared_ptr<Gdiplus::GpBitmap> picture = panel.composePicture();
            VMK::presentPanelPicture(desk.window(), POINT{0, 0}, panel.size(), picture.get(), 192);
        });
        state.SetIterationTime(hover);
    }
    state.counters["hover_us"] = hover * 1e6;
    state.counters["redraw_us"] = redraw * 1e6;
    state.counters["hover_share_of_redraw"] = hover / redraw;
}
BENCHMARK(BM_HoverAgainstALayeredRedraw)->Unit(benchmark::kMicrosecond)->UseManualTime()->Iterations(5);

// The brand's partition of the program's product, switched on with the DELL in two halves, and a
// simulated program's window the user drags by its title bar with the machine's mouse.
class ProgramDrag {
public:
    ProgramDrag()
        : root_(std::filesystem::temp_directory_path() /
                ("monovue-drag-bench-program-" + std::to_string(GetCurrentProcessId())))
    {
        sim::Machine::Options options;
        options.root = root_;
        if (sim::Machine::start(options).clock().speed() != 1.0)
            throw std::runtime_error("the default machine's clock does not run at real speed");
        gdiplus_ = std::make_unique<GdiplusSession>();
        // The program declares itself per-monitor aware at its start.
        SetProcessDpiAwareness(PROCESS_PER_MONITOR_DPI_AWARE);
        product_ = std::make_unique<VMK::Product>(nullptr, nullptr);
        product_->start();
        product_->addListener(VMK::kDataEventKind, VMK::kPartitionPluginId, static_cast<VMK::IDataEvent*>(&notices_));
        partition_ = dynamic_cast<VMK::DPPlugin_TAVO*>(product_->getPlugin(VMK::kPartitionPluginId));
        if (partition_ == nullptr ||
            !test::waitUntil([this] { return partition_->getState() == VMK::kPluginRunning; }, 60000))
            throw std::runtime_error("the partition did not start");
        partition_->setEnabled(true);
        if (!test::waitUntil([] { return VMK::isPartitionOwner() && dispatcher().exists(); }, 60000))
            throw std::runtime_error("the partition's dispatcher did not start");
        partition_->setLayout(kDell, kHalves);
        if (!test::waitUntil([this] { return dellZones().size() == 2; }, 60000))
            throw std::runtime_error("the panel did not show the DELL's two halves");
        window_ = test::openEditorWindow(desktop(), {4000, 100, 4600, 500}); // on the AOC
        // Where each half puts the window, as a drop there leaves it.
        for (int zone : {1, 2}) {
            grabAndHover(zone);
            release(zone);
            if (!test::waitUntil([this, zone] { return notices_.count == zone; }, 60000))
                throw std::runtime_error("the drop snapped nothing");
            zoneRects_[zone - 1] = rect();
        }
        if (zoneRects_[0] == zoneRects_[1])
            throw std::runtime_error("both halves gave one rectangle");
    }
    ~ProgramDrag()
    {
        product_->removeListener(VMK::kDataEventKind, VMK::kPartitionPluginId,
                                 static_cast<VMK::IDataEvent*>(&notices_));
        product_->stop();
        product_.reset();
        gdiplus_.reset();
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }

    // Presses on the window's title bar, drags until the panel shows, and moves the cursor onto
    // the zone in the panel; returns once its highlight is on the screen.
    void grabAndHover(int zone)
    {
        const sim::Rect at = rect();
        const POINT titleBar{(at.left + at.right) / 2, at.top + 15};
        mouse().press(sim::MouseButton::Left, titleBar.x, titleBar.y);
        windowEvent(VMK::kMoveSizeStarted);
        if (!test::waitUntil([] { return dispatcher().tracker().state() == VMK::DragTracker::kStarted; }, 60000))
            throw std::runtime_error("the drag did not start");
        mouse().moveTo(titleBar.x - 50, titleBar.y + 200);
        windowEvent(VMK::kWindowLocationChanged);
        if (!test::waitUntil([this] { return panelWindow() != nullptr && IsWindowVisible(panelWindow()); }, 60000))
            throw std::runtime_error("the panel did not show");
        settle();
        hover(zone);
    }
    // Machine microseconds from the drag-move event with the cursor over the zone (the other one
    // hovered before) until the panel's picture with the zone lit is on the screen.
    uint64_t hover(int zone)
    {
        const POINT over = zoneInPanel(zone);
        const size_t before = layered().pictureCount(handleOf(panelWindow()));
        mouse().moveTo(over.x, over.y);
        const uint64_t start = clock().nowUs();
        windowEvent(VMK::kWindowLocationChanged);
        waitForMachine([&] { return layered().pictureCount(handleOf(panelWindow())) > before; }, start,
                       "the panel was not redrawn");
        const uint64_t took = clock().nowUs() - start;
        const RECT panel = panelRect();
        const std::optional<sim::LayeredLook> look = layered().lastPicture(handleOf(panelWindow()));
        const uint32_t lit = look ? look->pixel(over.x - panel.left, over.y - panel.top) : 0;
        if (lit == 0 || lit == kBrandCell)
            throw std::runtime_error("the redraw did not light the hovered zone");
        settle();
        return took;
    }
    // Machine microseconds from the release over the zone until the window stands in it.
    uint64_t release(int zone)
    {
        const POINT over = zoneInPanel(zone);
        const int noticesBefore = notices_.count;
        const uint64_t start = clock().nowUs();
        mouse().release(sim::MouseButton::Left, over.x, over.y);
        windowEvent(VMK::kMoveSizeEnded);
        // The first drop on each zone, at the start, is what tells where the zone puts the window.
        if (zoneRects_[zone - 1].right > zoneRects_[zone - 1].left)
            waitForMachine([&] { return rect() == zoneRects_[zone - 1]; }, start, "the window did not reach its zone");
        const uint64_t took = clock().nowUs() - start;
        if (!test::waitUntil([&] { return notices_.count > noticesBefore; }, 60000))
            throw std::runtime_error("the drop sent no notice");
        settle();
        return took;
    }

private:
    static VMK::DPMsgDispatcher& dispatcher() { return VMK::DPMsgDispatcher::process(); }
    static VMK::SendToPanel& panel() { return dispatcher().windows()->panel(); }
    static sim::Desktop& desktop() { return sim::Machine::current().component<sim::Desktop>(); }
    static sim::MousePointer& mouse() { return sim::Machine::current().component<sim::MousePointer>(); }
    static sim::LayeredWindows& layered() { return sim::Machine::current().component<sim::LayeredWindows>(); }
    static const sim::Clock& clock() { return sim::Machine::current().clock(); }
    static uint32_t handleOf(HWND window) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)); }
    static HWND panelWindow() { return panel().panelWindow(); }
    static RECT panelRect() { return panel().panelRect(); }
    std::vector<RECT> dellZones() { return panel().miniatureZones()[kDell]; }

    HWND hwnd() const { return reinterpret_cast<HWND>(static_cast<uintptr_t>(window_)); }
    sim::Rect rect() const { return desktop().window(window_)->rect; }
    void windowEvent(int id)
    {
        VMK::WinEventsHookArgs args(hwnd(), OBJID_WINDOW, CHILDID_SELF, 0, GetTickCount());
        product_->fireSystemEvent(id, &args);
    }
    // The middle of the DELL's zone in the panel, on the screen.
    POINT zoneInPanel(int zone)
    {
        const RECT onScreen = panelRect();
        const RECT slot = panel().slots().at(kDell).rect;
        const RECT inSlot = dellZones().at(static_cast<size_t>(zone - 1));
        return POINT{onScreen.left + slot.left + (inSlot.left + inSlot.right) / 2,
                     onScreen.top + slot.top + (inSlot.top + inSlot.bottom) / 2};
    }
    // Spins on the host (a sleep would be counted in machine time) until the condition holds.
    template <typename Condition>
    void waitForMachine(Condition holds, uint64_t start, const char* otherwise)
    {
        while (!holds()) {
            if (clock().nowUs() - start > kPatienceUs)
                throw std::runtime_error(otherwise);
            std::this_thread::yield();
        }
    }
    // Everything queued has been handled (the zone previews the hover asked for among them), and
    // the window work the dispatcher handed the plug-in's window thread has been done.
    void settle()
    {
        if (!test::waitUntil([] { return VMK::PartitionMessageQueue::process().pending() == 0; }, 60000))
            throw std::runtime_error("the partition's queue did not empty");
        std::shared_ptr<VMK::IVMKJob> onDispatcher = std::make_shared<test::CallJob>([] {});
        std::shared_ptr<VMK::WorkOperation> token;
        if (!product_->runOnThread(dispatcher().thread(), &onDispatcher, &token, VMK::IVMKThread::kPostNormal) ||
            !token || token->wait(60000).status() != VMK::WorkResult::kStatusDone)
            throw std::runtime_error("the dispatcher did not come round");
        // Behind the window jobs, which are posted ahead of the thread's other work.
        std::shared_ptr<VMK::IVMKJob> onWindowThread = std::make_shared<test::CallJob>([] {});
        token.reset();
        if (!partition_->postJob2(&onWindowThread, &token, VMK::IVMKThread::kPostPriority) || !token ||
            token->wait(60000).status() != VMK::WorkResult::kStatusDone)
            throw std::runtime_error("the window thread did not come round");
    }

    std::filesystem::path root_;
    std::unique_ptr<GdiplusSession> gdiplus_;
    test::SnapNotices notices_;
    std::unique_ptr<VMK::Product> product_;
    VMK::DPPlugin_TAVO* partition_ = nullptr;
    uint32_t window_ = 0;
    std::array<sim::Rect, 2> zoneRects_{};
};

// Reports the machine time of each iteration and fails when their median is over one frame. At
// real speed the machine's time runs on while the host gives the process's threads to others: a
// move's redraw waits on the plug-in's window thread behind the painting of the previous move's
// zone preview (3-5 ms), which a loaded host now and then stretches to 50-100 ms. The median is
// the program's own cost; the mean, the slowest and the count over one frame are reported beside
// it.
class FrameBudget {
public:
    void add(benchmark::State& state, uint64_t machineUs)
    {
        state.SetIterationTime(static_cast<double>(machineUs) / 1e6);
        times_.push_back(machineUs);
    }
    void report(benchmark::State& state, const char* what)
    {
        if (times_.empty())
            return;
        std::sort(times_.begin(), times_.end());
        const uint64_t median = times_[times_.size() / 2];
        uint64_t total = 0;
        for (uint64_t time : times_)
            total += time;
        state.counters["median_ms"] = static_cast<double>(median) / 1000.0;
        state.counters["mean_ms"] = static_cast<double>(total) / static_cast<double>(times_.size()) / 1000.0;
        state.counters["slowest_ms"] = static_cast<double>(times_.back()) / 1000.0;
        state.counters["over_one_frame"] = static_cast<double>(
            times_.end() - std::upper_bound(times_.begin(), times_.end(), kFrameUs));
        if (median > kFrameUs)
            state.SkipWithError((std::string(what) + " took longer than one frame (16.7 ms) of machine time").c_str());
    }

private:
    std::vector<uint64_t> times_;
};

void BM_DragMoveOntoAnotherZone(benchmark::State& state)
{
    ProgramDrag drag;
    drag.grabAndHover(1);
    FrameBudget budget;
    int zone = 2;
    for (auto _ : state) {
        budget.add(state, drag.hover(zone));
        zone = 3 - zone;
    }
    drag.release(3 - zone);
    budget.report(state, "a drag move with the panel's redraw");
}
BENCHMARK(BM_DragMoveOntoAnotherZone)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(100);

void BM_ReleaseOverAZone(benchmark::State& state)
{
    ProgramDrag drag;
    FrameBudget budget;
    int zone = 1;
    for (auto _ : state) {
        drag.grabAndHover(zone);
        budget.add(state, drag.release(zone));
        zone = 3 - zone;
    }
    budget.report(state, "a release with the window's snap");
}
BENCHMARK(BM_ReleaseOverAZone)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

} // namespace
