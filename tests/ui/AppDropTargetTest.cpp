// The page's drop target for programs: registration, the drop area, what dragged items stand
// for, the messages to the target window, and the icons of dragged tiles, on scripted drags.
#include "support/MachineFiles.h"
#include "support/MachineTest.h"

#include "modules/Icon.h"

#include <IAppSync.h>
#include <Utf8Text.h>

#include <dragdrop/DragDropHelper.h>
#include <presenter/Presenter.h>

#include <sim/DragAndDrop.h>
#include <sim/ShellLinkFile.h>

#include <gtest/gtest.h>

#include <ole2.h>

#include <list>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr wchar_t kCalculator[] = L"Contoso.Calculator_8wekyb3d8bbwe!App";
constexpr uint32_t kCalculatorColour = 0xFF2080C0;
// The page's window: its child is the innermost window the target goes on.
constexpr int kLeft = 200;
constexpr int kTop = 100;
// The area, relative to the child's top-left corner.
constexpr RECT kArea{10, 20, 110, 120};

struct Dropped {
    std::list<std::wstring> files;
    std::map<std::wstring, uint32_t> iconColours; // by name: the first pixel of each icon
};
std::vector<Dropped> g_dropped;

// Application sync's place in the drop, recording (and destroying the icons, as it does).
void recordDrop(const std::list<std::wstring>& files, const std::map<std::wstring, HICON>& icons)
{
    Dropped dropped{files, {}};
    for (const auto& [name, icon] : icons) {
        const auto image = win32::modules::iconImage(icon);
        dropped.iconColours[name] = image && !image->pixels.empty() ? image->pixels.front() : 0;
        DestroyIcon(icon);
    }
    g_dropped.push_back(dropped);
}

int g_dragOvers = 0;
std::vector<std::wstring> g_targets;

// The numbers the page's window has always been sent: 6025 at each drag-over, 6024 for each
// target collected.
constexpr UINT kDragOverMessage = 6025;
constexpr UINT kDroppedTargetMessage = 6024;

LRESULT CALLBACK pageProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kDragOverMessage)
        ++g_dragOvers;
    if (message == kDroppedTargetMessage && lParam)
        g_targets.push_back(reinterpret_cast<const wchar_t*>(lParam));
    return DefWindowProcW(window, message, wParam, lParam);
}

class AppDropTargetTest : public test::MachineTest {
protected:
    AppDropTargetTest()
    {
        OleInitialize(nullptr);
        g_dropped.clear();
        g_targets.clear();
        g_dragOvers = 0;
        VMK::g_filesDropped = &recordDrop;
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = &pageProcedure;
        windowClass.lpszClassName = L"AppDropTargetTest";
        RegisterClassExW(&windowClass);
        dialog = CreateWindowExW(0, L"AppDropTargetTest", L"page", WS_POPUP | WS_VISIBLE, kLeft, kTop, 400, 300,
                                 nullptr, nullptr, nullptr, nullptr);
        page = CreateWindowExW(0, L"AppDropTargetTest", L"", WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, dialog, nullptr,
                               nullptr, nullptr);
        target = VMK::CreateAppDropTarget();
        machine().component<sim::DragAndDrop>().addTile({kCalculator, L"Contoso Calculator", kCalculatorColour});
        sim::ShellLinkFile link;
        link.localPath = L"C:\\Tools\\App.exe";
        EXPECT_TRUE(test::writeFileBytes(kShortcut, link.bytes()));
    }
    ~AppDropTargetTest() override
    {
        VMK::DeleteAppDropTarget(target);
        VMK::g_filesDropped = nullptr;
        DestroyWindow(dialog);
        OleUninitialize();
    }

    // Registered on the dialog's innermost window, with the area set.
    void armed(RECT area = kArea)
    {
        VMK::RegisterAppDropTarget(VMK::GetInnermostChild(dialog));
        VMK::SetAppDropArea(area.left, area.top, area.right, area.bottom);
    }

    // A drag from outside the window over the page to the point (relative to the page), with
    // two moves over the page, and a release there.
    sim::DragOutcome dragTo(const std::vector<sim::DraggedItem>& items, int x, int y)
    {
        return machine().component<sim::DragAndDrop>().drag(
            items, {{kLeft - 50, kTop - 50}, {kLeft + 1, kTop + 1}, {kLeft + x, kTop + y}});
    }

    static constexpr wchar_t kShortcut[] = L"C:\\Users\\User\\Desktop\\App.lnk";
    const sim::DraggedItem shortcut{kShortcut, L"App"};
    const sim::DraggedItem tile{kCalculator, L"Contoso Calculator"};
    VMK::DragDropHelper* target = nullptr; // the test's, as a presenter's
    HWND dialog = nullptr;
    HWND page = nullptr;
};

// A presenter that is only made and ended, as the splash's is while the main dialog is open.
class BarePresenter : public VMK::Presenter {
public:
    int handleWindowMessage(HWND, UINT, WPARAM, LPARAM) override { return 0; }
    void setZoomHelper(VMK::IZoomHelper*) override {}
    VMK::IZoomHelper* getZoomHelper() override { return nullptr; }
    void registerViewModels() override {}
};

TEST_F(AppDropTargetTest, OnlyAPointInsideTheAnnouncedAreaTakesADrop)
{
    armed({0, 0, 0, 0});
    const sim::DragOutcome nowhere = dragTo({shortcut}, 50, 50);
    EXPECT_FALSE(nowhere.dropped) << "an area of zeros refuses everywhere";
    EXPECT_EQ(nowhere.effect, DROPEFFECT_NONE);
    EXPECT_EQ(nowhere.target, reinterpret_cast<uintptr_t>(page));

    armed();
    const struct {
        int x;
        int y;
        bool dropped;
    } points[] = {
        {kArea.left, kArea.top, true},     {kArea.right, kArea.bottom, true}, // bounds belong to the area
        {kArea.left - 1, kArea.top, false}, {kArea.right + 1, kArea.bottom, false},
        {kArea.right, kArea.bottom + 1, false}, {60, 70, true},
    };
    for (const auto& point : points) {
        g_dropped.clear();
        const sim::DragOutcome outcome = dragTo({shortcut}, point.x, point.y);
        EXPECT_EQ(outcome.dropped, point.dropped) << point.x << "," << point.y;
        EXPECT_EQ(outcome.effect, point.dropped ? DWORD(DROPEFFECT_LINK) : DWORD(DROPEFFECT_NONE));
        EXPECT_EQ(g_dropped.size(), point.dropped ? 1u : 0u) << point.x << "," << point.y;
    }

    // A drag that ends outside after passing over the area adds nothing; nor does Escape.
    g_dropped.clear();
    auto& drags = machine().component<sim::DragAndDrop>();
    drags.drag({shortcut}, {{kLeft + 60, kTop + 70}, {kLeft + 300, kTop + 250}});
    drags.drag({shortcut}, {{kLeft + 60, kTop + 70}}, false);
    EXPECT_TRUE(g_dropped.empty());
}

TEST_F(AppDropTargetTest, DroppedItemsBecomeProgramsAndPackagedApplications)
{
    armed();
    const sim::DraggedItem program{L"C:\\Games\\Racer.EXE", L"Racer"};
    const sim::DraggedItem text{L"C:\\Users\\User\\Documents\\notes.txt", L"notes"};
    const sim::DraggedItem noIdList{L"", L"Network"};
    const sim::DragOutcome outcome = dragTo({shortcut, text, noIdList, tile, program}, 60, 70);
    ASSERT_TRUE(outcome.dropped);
    ASSERT_EQ(g_dropped.size(), 1u);
    EXPECT_EQ(g_dropped[0].files, (std::list<std::wstring>{L"c:\\tools\\app.exe",
                                                           std::wstring(kCalculator) + L",Contoso Calculator",
                                                           L"c:\\games\\racer.exe"}));
    EXPECT_EQ(g_dropped[0].iconColours, (std::map<std::wstring, uint32_t>{{kCalculator, kCalculatorColour}}))
        << "the tile's own small icon, under its model id";
    // Each resolved target was announced to the window, and every move over it.
    EXPECT_EQ(g_targets, (std::vector<std::wstring>{L"c:\\tools\\app.exe", L"c:\\users\\user\\documents\\notes.txt",
                                                    kCalculator, L"c:\\games\\racer.exe"}));
    EXPECT_EQ(g_dragOvers, 2);

    g_dropped.clear();
    const sim::DragOutcome nothing = dragTo({text, noIdList}, 60, 70);
    EXPECT_FALSE(nothing.dropped) << "a drag of nothing usable shows no-drop";
    EXPECT_TRUE(g_dropped.empty());
}

TEST_F(AppDropTargetTest, RegisteringTheSameWindowAgainChangesNothing)
{
    armed();
    VMK::RegisterAppDropTarget(page);
    auto& drags = machine().component<sim::DragAndDrop>();
    EXPECT_TRUE(drags.isRegistered(reinterpret_cast<uintptr_t>(page)));
    EXPECT_EQ(RegisterDragDrop(page, VMK::AppDropTarget()), DRAGDROP_E_ALREADYREGISTERED);
    EXPECT_TRUE(dragTo({shortcut}, 60, 70).dropped);

    // Another window takes the registration over; deleting the target revokes it.
    VMK::RegisterAppDropTarget(dialog);
    EXPECT_FALSE(drags.isRegistered(reinterpret_cast<uintptr_t>(page)));
    EXPECT_TRUE(drags.isRegistered(reinterpret_cast<uintptr_t>(dialog)));
    VMK::DeleteAppDropTarget(std::exchange(target, nullptr));
    EXPECT_FALSE(drags.isRegistered(reinterpret_cast<uintptr_t>(dialog)));
    EXPECT_EQ(VMK::GetInnermostChild(page), page) << "a window without children is its own innermost";
}

TEST_F(AppDropTargetTest, ALaterPresenterEndingLeavesTheEarlierPageTakingDrops)
{
    armed();
    {
        BarePresenter later;
        EXPECT_NE(VMK::AppDropTarget(), target) << "the newest presenter's target is the process's";
        EXPECT_TRUE(dragTo({shortcut}, 60, 70).dropped) << "the earlier page keeps its target meanwhile";
    }
    EXPECT_EQ(VMK::AppDropTarget(), target);
    g_dropped.clear();
    EXPECT_TRUE(dragTo({shortcut}, 60, 70).dropped);
    EXPECT_EQ(g_dropped.size(), 1u);
}

TEST_F(AppDropTargetTest, TilesDraggedOverThePageAndOutAgainLeaveNoIcons)
{
    armed();
    auto& drags = machine().component<sim::DragAndDrop>();
    // One drag first, so that whatever the machine makes once (the call window) is counted.
    drags.drag({tile}, {{kLeft + 60, kTop + 70}, {kLeft + 600, kTop + 70}});
    const DWORD before = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    for (int drag = 0; drag < 100; ++drag)
        drags.drag({tile}, {{kLeft + 60, kTop + 70}, {kLeft + 600, kTop + 70}});
    // Outside the area, and a drag entering twice over.
    drags.drag({tile}, {{kLeft + 300, kTop + 250}});
    drags.drag({tile}, {{kLeft + 60, kTop + 70}, {kLeft - 50, kTop}, {kLeft + 60, kTop + 70}}, false);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), before);
    EXPECT_TRUE(g_dropped.empty());
}

TEST_F(AppDropTargetTest, WithoutTheDragImageServiceDropsStillWork)
{
    VMK::DeleteAppDropTarget(target);
    machine().component<sim::DragAndDrop>().setDragImagesAvailable(false);
    target = VMK::CreateAppDropTarget();
    armed();
    EXPECT_TRUE(dragTo({tile}, 60, 70).dropped);
    ASSERT_EQ(g_dropped.size(), 1u);
    EXPECT_EQ(g_dropped[0].iconColours.size(), 1u);
}

} // namespace
