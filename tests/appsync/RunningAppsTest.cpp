// Running applications on the application-sync machine, through the real Win32 calls: the list
// the user picks from, the foreground application and the displays its window covers.
#include "support/AppSyncActionDefaults.h"
#include "support/AppSyncDefaults.h"
#include "support/AppSyncMachine.h"

#include <AppEnumerator.h>
#include <AppID.h>
#include <DisplaysOnlyProduct.h>
#include <ProductBase.h>
#include <IAppSync.h>
#include <IAppSyncAction.h>
#include <IDisplay.h>
#include <WindowDisplays.h>

#include <FrameworkTrace.h>

#include <sim/DebugOutput.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using VMK::AppID;

// Fixture for the Win32 lookups; its only state is a DisplaysOnlyProduct that displays() creates
// on first use, so tests that never ask for displays start no product at all.
class RunningAppsTest : public test::AppSyncMachineTest {
protected:
    // Runs before AppSyncMachineTest's own destructor, so the product is stopped ahead of the base
    // fixture's teardown; the null check covers tests that never called displays().
    ~RunningAppsTest() override
    {
        if (product)
            product->stop();
    }

    // Collects what the user would pick from, in enumeration order, as "path | display name"; an
    // entry with an empty path therefore reads " | guard.exe", as the enumeration test expects.
    std::vector<std::wstring> enumerated()
    {
        std::vector<std::wstring> found;
        VMK::AppEnumerator enumerator;
        AppID id;
        // enumerate() yields the first entry and next() each later one, both returning false once
        // nothing is left; the same id is reused for every entry.
        for (bool more = enumerator.enumerate(id); more; more = enumerator.next(id))
            found.push_back(id.path + L" | " + id.getDisplayName());
        return found;
    }

    // Identity of whatever owns the window once it is in front; a failed read fails the test, but
    // the partly filled id is still returned so later checks report too.
    AppID foreground(HWND w)
    {
        bringToFront(w);
        AppID id;
        EXPECT_TRUE(id.fromForegroundWindow());
        return id;
    }

    // The first call creates and starts the product; every later call in the same test reuses it,
    // so all lookups in one test share one displays plug-in.
    VMK::IDisplay* displays()
    {
        if (!product) {
            product = std::make_unique<VMK::DisplaysOnlyProduct>();
            product->start();
            // Asked of the base by name, so that the product base links ahead of the stand-ins
            // of the user interface it calls.
            EXPECT_EQ(product->VMK::ProductBase::getState(), 1);
        }
        // dynamic_cast gives null if the plug-in found under that id does not implement IDisplay.
        return dynamic_cast<VMK::IDisplay*>(product->getPlugin(VMK::kDisplaysPluginId));
    }

    // The displays a window lies on, in the order GetWindowDisplays gives them.
    std::list<DWORD> covered(HWND w)
    {
        // Seeded with a sentinel so the expectations show the list is replaced, not appended to:
        // for the window off every monitor the result is empty, so 0xDEAD was removed.
        std::list<DWORD> ids{0xDEAD};
        // The returned count must match the list it filled, checked on every call.
        const int count = VMK::GetWindowDisplays(displays(), w, ids);
        EXPECT_EQ(count, static_cast<int>(ids.size()));
        return ids;
    }

    std::unique_ptr<VMK::DisplaysOnlyProduct> product;
};

// The expected list is in z-order from the top, one entry per application however many windows it
// has.
TEST_F(RunningAppsTest, EnumerationGivesEachApplicationOnceInDiscoveryOrder)
{
    // The program's own window is never an application to pick.
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = L"OwnTestWindow";
    ASSERT_TRUE(RegisterClassW(&windowClass));
    // A window of this process, made visible so enumeration meets it and must leave it out.
    HWND own = CreateWindowExW(0, L"OwnTestWindow", L"Own", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                               nullptr, nullptr, nullptr);
    ASSERT_NE(own, nullptr);

    // Top of the z-order first; the search frame, the empty frame and the program's own window
    // give nothing; a protected process is known by its snapshot name.
    const std::vector<std::wstring> expected{
        L"c:\\program files\\windowsapps\\contoso.maps_1.0.0.0_x64__8wekyb3d8bbwe\\maps.exe | Contoso Maps",
        L" | guard.exe",
        L"c:\\program files\\windowsapps\\contoso.notes_3.0.0.0_x64__8wekyb3d8bbwe\\notes.exe | notes.exe",
        L"#wwahost.exe#Game Hub | Game Hub",
        L"c:\\program files\\windowsapps\\contoso.photos_5.0.0.0_x64__8wekyb3d8bbwe\\photos.exe | Photos",
        L"c:\\program files\\windowsapps\\contoso.calculator_1.2.3.0_x64__8wekyb3d8bbwe\\calculator.exe | Contoso Calculator",
        L"#dllhost.exe#two | Two",
        L"#dllhost.exe#one | One",
        L"c:\\program files\\tintwell\\painter\\painter.exe | Maler",
        L"c:\\windows\\explorer.exe | explorer.exe",
    };
    EXPECT_EQ(enumerated(), expected);
    // Reached whenever the window was made, since EXPECT_EQ does not stop the test.
    DestroyWindow(own);
}

// Each kind of window is brought to the front in turn and its identity read back from the
// foreground.
TEST_F(RunningAppsTest, ForegroundIdentityOfEachKindOfWindow)
{
    const AppID painter = foreground(window(L"PainterFrame", L"photo.png - Painter"));
    EXPECT_EQ(painter.path, L"c:\\program files\\tintwell\\painter\\painter.exe");
    EXPECT_EQ(painter.name, L"Maler");
    EXPECT_EQ(painter.kind, 0);
    EXPECT_EQ(painter.windowTitle, L"photo.png - Painter");

    const AppID viewer = foreground(window(L"ViewerFrame", L"Viewer - Two"));
    EXPECT_EQ(viewer.path, L"#dllhost.exe#two");

    const AppID calculator = foreground(window(L"ApplicationFrameWindow", L"Calculator"));
    EXPECT_EQ(calculator.path,
              L"c:\\program files\\windowsapps\\contoso.calculator_1.2.3.0_x64__8wekyb3d8bbwe\\calculator.exe");
    EXPECT_EQ(calculator.name, L"Contoso Calculator");
    EXPECT_EQ(calculator.folder, L"c:\\program files\\windowsapps\\contoso.calculator_1.2.3.0_x64__8wekyb3d8bbwe");
    EXPECT_EQ(calculator.familyName, L"contoso.calculator_8wekyb3d8bbwe");
    EXPECT_EQ(calculator.windowClass, L"Windows.UI.Core.CoreWindow");
    EXPECT_TRUE(calculator.isPackaged);
    // The frame has only a big icon.
    EXPECT_NE(calculator.icon, 0);

    // A second frame of the same class: this one's application gives no icon, unlike the
    // calculator's.
    const AppID photos = foreground(window(L"ApplicationFrameWindow", L"Photos"));
    EXPECT_EQ(photos.name, L"Photos");
    EXPECT_EQ(photos.icon, 0);

    // A script-based application is known by its host key: its package cannot be read from here.
    const AppID game = foreground(window(L"ApplicationFrameWindow", L"Game Hub"));
    EXPECT_EQ(game.path, L"#wwahost.exe#Game Hub");
    EXPECT_EQ(game.folder, L"");
    EXPECT_EQ(game.familyName, L"");

    const AppID notes = foreground(window(L"Windows.UI.Core.CoreWindow", L"Notes"));
    EXPECT_EQ(notes.path, L"c:\\program files\\windowsapps\\contoso.notes_3.0.0.0_x64__8wekyb3d8bbwe\\notes.exe");
    EXPECT_EQ(notes.name, L"Notes");
    EXPECT_EQ(notes.kind, 1);

    // A protected process has no readable path, so only its snapshot name identifies it.
    const AppID guard = foreground(window(L"GuardWindow"));
    EXPECT_EQ(guard.path, L"");
    EXPECT_EQ(guard.exeName, L"guard.exe");
}

// Until a core window sits inside the frame, the foreground is the frame host itself.
TEST_F(RunningAppsTest, AFrameIsItsHostUntilItsCoreWindowAppears)
{
    HWND frame = window(L"ApplicationFrameWindow", L"Pending");
    const AppID pending = foreground(frame);
    EXPECT_EQ(pending.path, L"c:\\windows\\system32\\applicationframehost.exe");
    EXPECT_TRUE(pending.isApplicationFrameHost());

    // Places the calculator's core window inside the pending frame; the same frame handle then
    // reads as the calculator.
    showCalculatorIn(frame, {2200, 330, 2600, 600});
    const AppID appeared = foreground(frame);
    EXPECT_EQ(appeared.name, L"Contoso Calculator");
    EXPECT_FALSE(appeared.isApplicationFrameHost());
}

TEST_F(RunningAppsTest, TheForegroundTraceNamesTheWindow)
{
    // At level 3 the foreground lookup writes the window it settled on to the debug output.
    SetTraceLevel(3);
    HWND guard = window(L"GuardWindow");
    foreground(guard);
    wchar_t expected[32];
    // Formatted the way the trace line is: the handle cut to 32 bits, in lowercase hex without
    // prefix.
    swprintf(expected, 32, L"hCoreWnd = %x\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(guard)));
    const std::vector<std::wstring> lines = machine().debugOutput().lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end());
}

TEST_F(RunningAppsTest, AHungFrameDoesNotStopTheNextForegroundChange)
{
    // Stepped: only a wait for the hung frame counts, not how fast a busy host runs the lookups.
    clock().setStepped(true);
    // Machine time before both lookups; the Maps frame does not answer, and the painter lookup
    // after it must still finish in under a second of machine time.
    const uint64_t before = clock().nowMs();
    const AppID maps = foreground(window(L"ApplicationFrameWindow", L"Maps"));
    EXPECT_EQ(maps.name, L"Contoso Maps");
    EXPECT_EQ(maps.icon, 0);
    const AppID painter = foreground(window(L"PainterFrame", L"photo.png - Painter"));
    EXPECT_EQ(painter.name, L"Maler");
    EXPECT_LT(clock().nowMs() - before, 1000u);
}

TEST_F(RunningAppsTest, DisplaysAWindowCovers)
{
    using test::kLeftDisplay, test::kMiddleDisplay, test::kMirrorDisplay, test::kRightDisplay;
    HWND painter = window(L"PainterFrame", L"photo.png - Painter");
    const uint32_t handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(painter));
    // Order matters, since lists are compared element by element: in the three-monitor case the
    // corners' displays come first and the middle one reached by no corner last.
    const struct {
        const char* what;
        sim::Rect rect;
        std::list<DWORD> displays;
    } cases[] = {
        {"across two, in the order of the corners", {1500, 100, 2500, 700}, {kLeftDisplay, kMiddleDisplay, kMirrorDisplay}},
        {"from the right one onto the middle one", {3500, 100, 4500, 700}, {kMiddleDisplay, kMirrorDisplay, kRightDisplay}},
        {"exactly filling the left monitor", {0, 0, 1920, 1080}, {kLeftDisplay}},
        {"across three, the middle one reached by no corner", {1000, 100, 4000, 700},
         {kLeftDisplay, kRightDisplay, kMiddleDisplay, kMirrorDisplay}},
        {"on the middle monitor: both displays of its clone group", {2000, 100, 2800, 700}, {kMiddleDisplay, kMirrorDisplay}},
        {"off every monitor", {6000, 100, 6500, 700}, {}},
    };
    // The same window is moved from case to case with nothing reset in between.
    for (const auto& c : cases) {
        desktop().moveWindow(handle, c.rect);
        EXPECT_EQ(covered(painter), c.displays) << c.what;
    }

    desktop().moveWindow(handle, {2000, 100, 2800, 700});
    // Maximised on the middle monitor it still covers only that monitor's clone group; minimised
    // it covers nothing.
    desktop().maximize(handle);
    EXPECT_EQ(covered(painter), (std::list<DWORD>{kMiddleDisplay, kMirrorDisplay})) << "maximised on its own monitor";
    desktop().minimize(handle);
    EXPECT_EQ(covered(painter), std::list<DWORD>{}) << "minimised";
}

// The plug-in as the helpers see it: answers set by the test, restores counted.
class FakeAppSync : public test::AppSyncDefaults, public test::AppSyncActionDefaults {
public:
    // Answers returned by the overrides below, set by each test before the call.
    bool restoreEnabled = false;
    bool desktop = false;
    bool stored = false;
    int restores = 0;

    bool isRestoreEnabled() override { return restoreEnabled; }
    bool isDesktopWindow(const AppID&) override { return desktop; }
    // The record pointer is always non-null here; the fake checks it arrives zeroed and returns no
    // data.
    bool lookupAppRecord(const AppID&, VMK::AppTuningRecord* out) override
    {
        EXPECT_EQ(out->size, 0) << "the record is handed over zeroed";
        return stored;
    }
    // The fake is its own action interface, through its AppSyncActionDefaults base.
    VMK::IAppSyncAction* getAction() override { return this; }
    // Counts calls so a test can prove a restore happened exactly once.
    bool restoreAll(int) override
    {
        ++restores;
        return true;
    }
};

// The one fake is reused throughout, its flags changed step by step.
TEST_F(RunningAppsTest, AStoredApplicationsWindowGivesItsDisplays)
{
    const AppID calculator = foreground(window(L"ApplicationFrameWindow", L"Calculator"));
    FakeAppSync appSync;
    std::list<DWORD> ids{0xDEAD};
    EXPECT_FALSE(VMK::GetAppWindowDisplays(&appSync, displays(), calculator, &ids)) << "not stored";
    // On failure the caller's list is left as it was.
    EXPECT_EQ(ids, std::list<DWORD>{0xDEAD});

    appSync.stored = true;
    EXPECT_TRUE(VMK::GetAppWindowDisplays(&appSync, displays(), calculator, &ids));
    EXPECT_EQ(ids, std::list<DWORD>{test::kRightDisplay});
    // A null list is accepted; only the result is asked for.
    EXPECT_TRUE(VMK::GetAppWindowDisplays(&appSync, displays(), calculator, nullptr));

    // A window without a size covers nothing worth a colour mode.
    desktop().moveWindow(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(calculator.window)), {4000, 130, 4000, 700});
    // The window's left and right edges are equal, so its width is zero and no displays are given.
    EXPECT_FALSE(VMK::GetAppWindowDisplays(&appSync, displays(), calculator, &ids));

    appSync.desktop = true;
    // With restoring off the desktop flag changes nothing: the call still succeeds and restoreAll
    // is not called.
    EXPECT_TRUE(VMK::GetAppWindowDisplays(&appSync, displays(), foreground(window(L"GuardWindow")), nullptr))
        << "the desktop is restored only when restoring is on";
    appSync.restoreEnabled = true;
    // With restoring on, the desktop restores every monitor and gives false; the restore counted
    // is this call's alone.
    EXPECT_FALSE(VMK::GetAppWindowDisplays(&appSync, displays(), foreground(window(L"Progman")), &ids));
    EXPECT_EQ(appSync.restores, 1);
}

} // namespace
