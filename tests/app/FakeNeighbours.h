#pragma once
// What the application calls of the user interface and the desktop partition, played by the
// tests: calls are counted, and the partition's menu part is scripted.
#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

namespace test {

struct FakeNeighbours {
    std::atomic<int> guiShown{0};       // ShowTintwellGui calls
    std::atomic<int> aboutShown{0};     // ShowAboutDialog calls
    // The partition, while DPPluginWindow is set: disabled, it adds an enable item; enabled, a
    // submenu "Layouts" with a popup per monitor named in `partitionMonitors`, each holding
    // `partitionLayouts` layouts, then the identify and disable items.
    bool partitionEnabled = false;
    int partitionLayouts = 10;
    std::vector<std::wstring> partitionMonitors;

    static FakeNeighbours& get();
    void reset();
};

} // namespace test
