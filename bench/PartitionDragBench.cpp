// The send-to panel's work during a drag, on the default machine's two monitors with 99 zones
// each: the hover step for one cursor position (the hit test and the target decision, no
// drawing) against one layered redraw of the panel (its picture composed from the miniatures and
// the highlight, then given to a layered window), measured in the same run. The hover must cost
// at most a tenth of a redraw: `hover_share_of_redraw` reports the ratio (0.1 at most expected).
#include <PanelTargeting.h>
#include <SendToPanel.h>

#include <sim/Machine.h>
#include <support/DisplayDefaults.h>
#include <support/PartitionDefaults.h>

#include <benchmark/benchmark.h>
#include <gdiplus.h>

#include <chrono>
#include <filesystem>
#include <list>

namespace {

constexpr int kZones = 99;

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
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&gdiplus_, &input, nullptr);
        panel_ = std::make_unique<VMK::SendToPanel>(&displays_, &partition_);
        window_ = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                                  nullptr, nullptr, nullptr);
    }
    ~DragDesk()
    {
        DestroyWindow(window_);
        panel_.reset();
        Gdiplus::GdiplusShutdown(gdiplus_);
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    VMK::SendToPanel& panel() { return *panel_; }
    HWND window() const { return window_; }

private:
    std::filesystem::path root_;
    ULONG_PTR gdiplus_ = 0;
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

} // namespace
