#pragma once
// Other programs' windows on a simulated machine, placed by the partition with stand-ins for the
// partition's interface (feature flags and layout as a test sets them) and for the
// companion-service client (the plain calls it makes while the service is absent, recorded with
// machine time). The program is per-monitor DPI aware, as it declares itself at start.
#include "support/MachineTest.h"
#include "support/PartitionDefaults.h"
#include "support/ServiceDefaults.h"

#include <PartitionMgr.h>
#include <SnapRecords.h>
#include <WindowPlacer.h>

#include <sim/Desktop.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace test {

class PlacementPartition : public PartitionDefaults {
public:
    int getLayout(int) override { return layout; }
    unsigned getFeatureFlags(int) override { return flags; }

    unsigned flags = 0;
    int layout = 1;
};

class LocalService : public ServiceDefaults {
public:
    enum class Kind { SetWindowPos, SetWindowPlacement };
    struct Call {
        Kind kind;
        uint64_t atMs;
        RECT rect; // the rectangle moved to, or the placement's normal rectangle
    };

    bool setWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) override;
    bool setWindowPlacement(HWND window, const WINDOWPLACEMENT& placement) override;

    std::vector<Call> calls;
};

// A window of a simulated program; every field a test leaves keeps an ordinary editor window.
struct ProgramWindow {
    RECT rect{100, 100, 500, 400};
    DWORD style = WS_OVERLAPPEDWINDOW;
    DWORD exStyle = 0;
    std::wstring className = L"EditorFrame";
    std::wstring title = L"notes.txt - Editor";
    std::optional<SIZE> minTrack;
    std::optional<SIZE> maxTrack;
    bool visible = true;
    sim::ShowState state = sim::ShowState::Normal;
    HWND parent = nullptr;
};

using Edges = std::array<LONG, 4>;
Edges edges(const RECT& rect);
HWND toHwnd(uint32_t handle);

class PlacementTest : public MachineTest {
protected:
    static constexpr wchar_t kEditor[] = L"C:\\Program Files\\Editor\\editor.exe";

    explicit PlacementTest(std::string description = {}, double clockSpeed = 1.0);

    sim::Desktop& desktop();
    uint32_t startProgram(const std::wstring& image = kEditor, sim::Desktop::ProcessTraits traits = {});
    HWND createWindow(uint32_t process, const ProgramWindow& window);
    // A window of its own editor process.
    HWND createWindow(const ProgramWindow& window) { return createWindow(startProgram(), window); }
    // The DELL (1) and the AOC (2) with their work areas as the system shows them now.
    void refreshMonitors();
    VMK::PartitionMgr& zones() { return *zones_; }
    VMK::WindowPlacer& placer() { return placer_; }
    RECT windowRect(HWND window);
    WINDOWPLACEMENT placementOf(HWND window);

    PlacementPartition partition;
    LocalService service;
    VMK::SnapState state;

private:
    std::unique_ptr<VMK::PartitionMgr> zones_;
    VMK::WindowPlacer placer_;
};

} // namespace test
