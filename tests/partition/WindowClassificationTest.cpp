// Which windows snap and which are offered: ordinary and hidden windows, the taskbars of
// Explorer and of other programs, Office's floating frames, the desktop's and the partition's
// own windows, and the image paths of processes.
#include "PlacementFixture.h"

#include <PartitionDpi.h>
#include <WindowClassification.h>

#include <sim/Modules.h>

#include <gtest/gtest.h>

namespace {

using test::ProgramWindow;

// Explorer's image path; only windows of a process started with it are expected to lose their
// taskbar classes, and the desktop cases start it as the owner of Progman and WorkerW.
constexpr wchar_t kExplorer[] = L"C:\\Windows\\Explorer.EXE";

// The placement fixture is used unchanged: its startProgram, createWindow and desktop() give each
// test simulated processes and windows.
class WindowClassificationTest : public test::PlacementTest {};

TEST_F(WindowClassificationTest, SnappableWindowsAreVisibleTopLevelWindowsButExplorersTaskbars)
{
    const uint32_t explorer = startProgram(kExplorer);
    const uint32_t other = startProgram(L"C:\\Program Files\\Dock\\dock.exe");
    sim::Desktop::ProcessTraits denied;
    denied.accessDenied = true;
    // Explorer's name here is only a folder before '..', and the process is started with access
    // denied, so its image cannot be read; its taskbar class is expected to stay snappable.
    const uint32_t protectedProcess = startProgram(L"C:\\Windows\\explorer.exe\\..\\protected.exe", denied);
    struct Case {
        const char* what;
        uint32_t process;
        const wchar_t* className;
        bool visible;
        bool snappable;
    };
    // Only a visible taskbar or thumbnail class under Explorer is refused. The same class under
    // another process, or under one whose image cannot be read, snaps, and so does Explorer's
    // folder window, while every hidden window is refused.
    const Case cases[] = {
        {"an ordinary window", other, L"EditorFrame", true, true},
        {"a hidden window", other, L"EditorFrame", false, false},
        {"explorer's taskbar", explorer, L"Shell_TrayWnd", true, false},
        {"explorer's second taskbar", explorer, L"Shell_SecondaryTrayWnd", true, false},
        {"explorer's thumbnails", explorer, L"TaskListThumbnailWnd", true, false},
        {"explorer's hidden taskbar", explorer, L"Shell_TrayWnd", false, false},
        {"explorer's folder window", explorer, L"CabinetWClass", true, true},
        {"another program's taskbar class", other, L"Shell_TrayWnd", true, true},
        {"a taskbar class of a process that cannot be opened", protectedProcess, L"Shell_TrayWnd", true, true},
    };
    for (const Case& c : cases) {
        ProgramWindow window;
        window.className = c.className;
        window.visible = c.visible;
        EXPECT_EQ(VMK::isSnappableWindow(createWindow(c.process, window)), c.snappable) << c.what;
    }
    // The handle's value is the simulated desktop's window id, so destroyWindow takes it cut to 32
    // bits; once destroyed, the handle is not snappable.
    const HWND gone = createWindow(other, {});
    desktop().destroyWindow(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(gone)));
    EXPECT_FALSE(VMK::isSnappableWindow(gone));
}

TEST_F(WindowClassificationTest, OnlyOfficesFloatingFramesSnapAmongChildWindowsAndStandForTheirOutermostAncestor)
{
    const uint32_t office = startProgram(L"C:\\Program Files\\Office\\WINWORD.EXE");
    const HWND outer = createWindow(office, {});
    ProgramWindow middle;
    middle.className = L"MsoCommandBarDock";
    middle.style = WS_CHILD | WS_VISIBLE;
    middle.parent = outer;
    // The dock is itself a child of outer, so each case's window sits two levels below the
    // top-level window.
    const HWND dock = createWindow(office, middle);
    struct Case {
        const wchar_t* className;
        bool floatingFrame;
    };
    // Class names are compared with case, so lower-case netuihwnd is no floating frame. A floating
    // frame maps through both parents to outer, and any other child maps to itself.
    for (const Case& c : {Case{L"NetUIHWND", true}, Case{L"AdImpApplicationFrame", true}, Case{L"netuihwnd", false},
                          Case{L"EditorView", false}}) {
        ProgramWindow child;
        child.className = c.className;
        child.style = WS_CHILD | WS_VISIBLE;
        child.parent = dock;
        const HWND window = createWindow(office, child);
        EXPECT_EQ(VMK::isSnappableWindow(window), c.floatingFrame);
        EXPECT_EQ(VMK::topLevelWindowOf(window), c.floatingFrame ? outer : window);
    }
    // A top-level window is its own outermost ancestor.
    EXPECT_EQ(VMK::topLevelWindowOf(outer), outer);
}

TEST_F(WindowClassificationTest, TheDesktopThePartitionsOwnWindowsButtonsAndTheShellHostAreNotOffered)
{
    struct Case {
        const wchar_t* className;
        const wchar_t* image;
        bool offered;
    };
    // Case-sensitive matching lets the upper- or lower-case variants through. The CoreWindow class
    // is refused only under the SearchHost image, not under another image with the same class.
    const Case cases[] = {
        {L"Progman", kExplorer, false},
        {L"WorkerW", kExplorer, false},
        {L"DP_MenuBarClass", kEditor, false},
        {L"vmk_SendTo_Panel_Class", kEditor, false},
        {L"Button", kEditor, false},
        {L"progman", kExplorer, true}, // compared with case
        {L"BUTTON", kEditor, true},
        {L"CabinetWClass", kExplorer, true},
        {L"Windows.UI.Core.CoreWindow",
         L"C:\\Windows\\SystemApps\\MicrosoftWindows.Client.CBS_cw5n1h2txyewy\\SearchHost.exe", false},
        {L"Windows.UI.Core.CoreWindow", L"C:\\Windows\\SystemApps\\Microsoft.Windows.Search_cw5n1h2txyewy\\Search.exe",
         true},
    };
    for (const Case& c : cases) {
        ProgramWindow window;
        window.className = c.className;
        EXPECT_EQ(VMK::isPartitionable(createWindow(startProgram(c.image), window)), c.offered) << c.className;
    }
}

TEST_F(WindowClassificationTest, AutodeskProgramsAreKnownByTheirTitle)
{
    struct Case {
        const wchar_t* title;
        bool autodesk;
    };
    // Upper-case AUTODESK still matches, while a title that only begins with lower-case autocad
    // text does not, and an empty title is no Autodesk window.
    for (const Case& c : {Case{L"Drawing1.dwg - AutoCAD 2024", true}, Case{L"AUTODESK VIEWER", true},
                          Case{L"Autodesk Fusion", true}, Case{L"autocad notes.txt - Editor", false},
                          Case{L"", false}}) {
        ProgramWindow window;
        window.title = c.title;
        EXPECT_EQ(VMK::isAutodeskWindow(createWindow(window)), c.autodesk);
    }
}

TEST_F(WindowClassificationTest, AnImagePathIsCutAtTheBufferAndAProtectedProcessHasNone)
{
    // 3 + 1100 + 9 = 1112 characters, longer than the 1001-character size passed below.
    const std::wstring longPath = L"C:\\" + std::wstring(1100, L'a') + L"\\tool.exe";
    const uint32_t process = startProgram(longPath);
    // One slot more than the size passed, filled with '#' so that any write past the given size
    // would show.
    wchar_t buffer[1002];
    std::fill(std::begin(buffer), std::end(buffer), L'#');
    // With a size of 1001 the path is cut to 1000 characters plus its terminator, and the call
    // still reports success.
    ASSERT_TRUE(VMK::processImagePath(process, buffer, 1001));
    EXPECT_EQ(std::wstring(buffer), longPath.substr(0, 1000));
    EXPECT_EQ(buffer[1001], L'#');

    sim::Desktop::ProcessTraits denied;
    denied.accessDenied = true;
    // A process that cannot be opened gives no path; the same image started without the denial
    // gives its full path.
    EXPECT_FALSE(VMK::processImagePath(startProgram(kEditor, denied), buffer, 1001));
    EXPECT_TRUE(VMK::processImagePath(startProgram(kEditor), buffer, 1001));
    EXPECT_STREQ(buffer, kEditor);
}

// Windows without the newer libraries: each step that needs a missing function does nothing.
class WithoutNewerLibrariesTest : public test::PlacementTest {
protected:
    // Removing the modules in the constructor means each test of this class runs without them from
    // its first call.
    WithoutNewerLibrariesTest()
    {
        machine().component<sim::Modules>().remove(L"psapi.dll");
        machine().component<sim::Modules>().remove(L"shcore.dll");
    }
};

TEST_F(WithoutNewerLibrariesTest, ProcessesAreUnknownAndTheDeviceContextTellsTheDpi)
{
    const HWND taskbar = createWindow(startProgram(kExplorer), [] {
        ProgramWindow window;
        window.className = L"Shell_TrayWnd";
        return window;
    }());
    EXPECT_TRUE(VMK::isSnappableWindow(taskbar)); // not known to be Explorer's
    wchar_t path[MAX_PATH];
    // With these libraries gone, even the test's own process has no image path.
    EXPECT_FALSE(VMK::processImagePath(GetCurrentProcessId(), path, MAX_PATH));

    // The monitor is set to 144, yet a rect's DPI comes back as 0 and a window's DPI falls back to
    // the device context's log pixels, which stay at 96.
    desktop().changeMonitorDpi(L"dell-s2817q", 144);
    EXPECT_EQ(VMK::dpiOfRect({0, 0, 100, 100}), 0u);
    EXPECT_EQ(VMK::dpiOfWindow(taskbar), VMK::logPixelsOfWindow(taskbar));
    EXPECT_EQ(VMK::logPixelsOfWindow(taskbar), 96u); // the system DPI
    int awareness = -1;
    // S_FALSE leaves the caller's -1 in place, so the out value cannot be read as an awareness.
    EXPECT_EQ(VMK::processDpiAwareness(taskbar, awareness), S_FALSE);
    EXPECT_EQ(awareness, -1);
}

} // namespace
