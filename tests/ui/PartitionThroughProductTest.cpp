// The "dp" view model through the program's own product and its real partition plug-in on the
// default machine (the DELL S2817Q beside an AOC), reached as page script reaches it: a layout
// set from the page becomes the current monitor's and is stored, the switch goes off and on, and
// identify shows the grids over the desktop.
#include "UiFixture.h"

#include <DPMsgDispatcher.h>
#include <DPPlugin_TAVO.h>
#include <IStorage.h>
#include <PartitionServices.h>

#include <sim/Machine.h>
#include <sim/WindowSurfaces.h>

#include <map>

namespace {

// The DELL's partition settings: the user key under its model and serial.
constexpr const wchar_t* kDellKey = L"\\DEL40EE\\J42MC774133I";

class PartitionThroughProductTest : public test::UiTest {
protected:
    PartitionThroughProductTest() : UiTest(sim::defaultMachineDescription()) {}
    void SetUp() override
    {
        startProduct();
        openDialog();
        page().defineFunction(L"update_Data", nullptr);
        partition = dynamic_cast<VMK::DPPlugin_TAVO*>(product().getPlugin(VMK::kPartitionPluginId));
        ASSERT_NE(partition, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return partition->getState() == VMK::kPluginRunning; }));
    }

    VMK::IStorage& storage() { return dynamic_cast<VMK::IStorage&>(product()); }
    std::wstring userValue(const wchar_t* name, const std::wstring& subKey = L"")
    {
        std::wstring value;
        storage().getStringAt(VMK::IStorage::kUserScope, (storage().getRegistryPath() + subKey).c_str(), name, value);
        return value;
    }
    // Every "update_Data" text the page had whose name is `name`, in order.
    std::vector<std::wstring> updates(const std::wstring& name)
    {
        pump();
        std::vector<std::wstring> found;
        for (const auto& arguments : page().callsOf(L"update_Data"))
            if (!arguments.empty() && arguments[0].find(L"\"name\":\"" + name + L"\"") != std::wstring::npos)
                found.push_back(arguments[0]);
        return found;
    }

    VMK::DPPlugin_TAVO* partition = nullptr;
};

// The windows of the grid overlays' class on the desktop.
std::vector<HWND> gridWindows()
{
    std::vector<HWND> grids;
    EnumWindows(
        [](HWND window, LPARAM found) -> BOOL {
            wchar_t name[64] = {};
            if (GetClassNameW(window, name, 64) > 0 && std::wstring(name) == L"VMK_GridWndClass")
                reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&grids));
    return grids;
}

// The visible ones, by the left edge of the screen rectangle they cover.
std::map<LONG, std::pair<HWND, RECT>> visibleGrids()
{
    std::map<LONG, std::pair<HWND, RECT>> grids;
    for (const HWND window : gridWindows()) {
        RECT rect{};
        if (IsWindowVisible(window) && GetWindowRect(window, &rect))
            grids[rect.left] = {window, rect};
    }
    return grids;
}

std::vector<LONG> edges(const RECT& rect) { return {rect.left, rect.top, rect.right, rect.bottom}; }

TEST_F(PartitionThroughProductTest, ALayoutFromThePageBecomesTheDellsAndThePageHearsOfIt)
{
    // The DELL is the current screen, 1.
    ASSERT_EQ(partition->resolveMonitor(0), 1);
    EXPECT_EQ(external(L"getData", {L"dp.partition"}), LR"({"name":"dp.partition","value":0})");

    EXPECT_EQ(external(L"setData", {L"dp.partition", L"4"}), L"false");
    EXPECT_EQ(partition->getLayout(1), 4);
    EXPECT_EQ(partition->getLayout(2), 0); // the AOC keeps its own
    EXPECT_EQ(userValue(L"dp_partition", kDellKey), L"4");
    EXPECT_TRUE(test::waitUntil([&] { return !updates(L"dp.partition").empty(); }));
    EXPECT_EQ(updates(L"dp.partition"), std::vector<std::wstring>{LR"({"name":"dp.partition","value":4,"disp":1})"});
    EXPECT_EQ(external(L"getData", {L"dp.partition"}), LR"({"name":"dp.partition","value":4})");

    // A layout the AOC gets does not reach the page, which shows the current monitor.
    partition->setLayout(2, 1);
    EXPECT_EQ(partition->getLayout(2), 1);
    EXPECT_EQ(updates(L"dp.partition").size(), 1u);

    // Not a number: layout 0.
    EXPECT_EQ(external(L"call", {L"dp.set_partition", L"abc"}), L"");
    EXPECT_EQ(partition->getLayout(1), 0);
    EXPECT_EQ(userValue(L"dp_partition", kDellKey), L"0");
}

TEST_F(PartitionThroughProductTest, TheSwitchGoesOffAndOnFromThePage)
{
    EXPECT_FALSE(partition->isEnabled());
    EXPECT_EQ(external(L"setData", {L"dp.en_dp", L"1"}), L"false");
    EXPECT_TRUE(partition->isEnabled());
    EXPECT_EQ(userValue(L"en_dp"), L"1");
    EXPECT_EQ(external(L"setData", {L"dp.en_dp", L"0"}), L"false");
    EXPECT_FALSE(partition->isEnabled());
    EXPECT_EQ(userValue(L"en_dp"), L"0");
    EXPECT_EQ(external(L"setData", {L"dp.en_dp", L"1"}), L"false");
    EXPECT_TRUE(partition->isEnabled());
    EXPECT_TRUE(test::waitUntil([&] { return updates(L"dp.en_dp").size() == 3; }));
    EXPECT_EQ(updates(L"dp.en_dp"),
              (std::vector<std::wstring>{LR"({"name":"dp.en_dp","value":1})", LR"({"name":"dp.en_dp","value":0})",
                                         LR"({"name":"dp.en_dp","value":1})"}));
    EXPECT_EQ(external(L"getData", {L"dp.en_dp"}), LR"({"name":"dp.en_dp","value":1})");
}

TEST_F(PartitionThroughProductTest, TheBrandsTemplateAndTheCustomLayoutsPicture)
{
    EXPECT_EQ(external(L"getData", {L"dp.template"}), LR"({"name":"dp.template","supported":1,"value":4})");
    EXPECT_EQ(external(L"call", {L"dp.set_template", L"1"}), L"");
    EXPECT_EQ(external(L"getData", {L"dp.template"}), LR"({"name":"dp.template","supported":1,"value":1})");
    VMK::ZoneList zones;
    partition->getCustomZones(1, zones);
    EXPECT_EQ(zones, (VMK::ZoneList{{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}}));
    const std::wstring svg = external(L"call", {L"dp.get_custom_svg", L""});
    EXPECT_NE(svg.find(LR"(x1="290.0" y1="0.0" x2="290.0" y2="312.0"/>)"), std::wstring::npos);
    EXPECT_EQ(svg.find(L"16.7059"), std::wstring::npos); // no horizontal line
}

TEST_F(PartitionThroughProductTest, IdentifyFromThePageShowsTheGridsOverEachMonitor)
{
    EXPECT_EQ(external(L"setData", {L"dp.partition", L"4"}), L"false"); // quarters on the DELL
    ASSERT_TRUE(visibleGrids().empty());
    // The grids are made on the plug-in window's thread: identify once it serves.
    ASSERT_TRUE(test::waitUntil(
        [] { return VMK::DPPluginWindow != nullptr && VMK::DPMsgDispatcher::process().exists(); }));

    // One identify, however long a busy window thread takes to make the grid windows.
    EXPECT_EQ(external(L"call", {L"dp.identify", L""}), L"");
    ASSERT_TRUE(test::waitUntil([] { return visibleGrids().size() == 2; })) << visibleGrids().size();
    // Each grid covers its monitor's work area: the DELL's 3840 x 2160 above its 48-pixel
    // taskbar, the AOC's 1920 x 1080 to its right.
    const auto grids = visibleGrids();
    ASSERT_EQ(grids.count(0), 1u);
    ASSERT_EQ(grids.count(3840), 1u);
    EXPECT_EQ(edges(grids.at(0).second), (std::vector<LONG>{0, 0, 3840, 2112}));
    EXPECT_EQ(edges(grids.at(3840).second), (std::vector<LONG>{3840, 0, 5760, 1080}));

    // The DELL's grid outlines its quarters: grey where the quarters meet (x 1920, y 1056),
    // white inside a quarter.
    const HWND dell = grids.at(0).first;
    const auto pixel = [&](int x, int y) {
        const auto surface = machine().component<sim::WindowSurfaces>().surface(
            static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dell)));
        return surface ? surface->pixel(x, y) : 0u;
    };
    EXPECT_TRUE(test::waitUntil([&] {
        return pixel(1920, 528) == 0xFF808080 && pixel(960, 1056) == 0xFF808080 && pixel(480, 264) == 0xFFFFFFFF;
    })) << std::hex << pixel(1920, 528) << " " << pixel(960, 1056) << " " << pixel(480, 264);
}

} // namespace
