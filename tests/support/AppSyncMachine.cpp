/*
 * Boots the application-sync machine for each test, then writes the files its XML description
 * cannot express: two Windows Installer shortcuts and the calculator's logo. The helpers look up
 * and create windows on the simulated desktop. They convert between the desktop's 32-bit window
 * handles and HWND through uintptr_t, in both directions.
 */
#include "AppSyncMachine.h"

#include "support/PngFile.h"

#include <sim/Disk.h>
#include <sim/ShellLinkFile.h>

#include <shlobj.h>

namespace test {

// The buffer starts zeroed, so if the folder lookup fails the result is only the relative tail
// beginning with a backslash.
std::wstring appSyncListFile()
{
    wchar_t local[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, local);
    return std::wstring(local) + L"\\Vellmark\\Tintwell\\Tavo1.0.0.1\\AppsyncConfig.xml";
}

// An empty description selects appSyncMachineDescription(); any other text is booted as given.
AppSyncMachineTest::AppSyncMachineTest(double clockSpeed, std::string description)
    : MachineTest(clockSpeed, description.empty() ? appSyncMachineDescription() : description)
{
    // Shortcuts Windows Installer made: one to a component the machine has, one to a component
    // it lacks.
    sim::ShellLinkFile advertised;
    advertised.description = L"Fabrikam Suite";
    advertised.darwinDescriptor = std::wstring(kSuiteProduct) + L"Complete>" + kSuiteComponent;
    machine().component<sim::Disk>().writeFile(kAdvertisedShortcut, advertised.bytes());
    // Reuses the same link object and changes only the descriptor, so the second shortcut also
    // carries the description "Fabrikam Suite" but names a component the installer section lacks.
    advertised.darwinDescriptor = std::wstring(kSuiteProduct) + L"Complete>{00000000-1111-2222-3333-444444444444}";
    machine().component<sim::Disk>().writeFile(kBrokenAdvertisedShortcut, advertised.bytes());
    // A 44x44 solid PNG of kCalculatorLogoColor, at the scaled name beside the "Assets/Logo.png"
    // that the manifest gives.
    machine().component<sim::Disk>().writeFile(kCalculatorLogo, solidPng(44, 44, kCalculatorLogoColor));
}

// Takes the first match in the order desktop().windows() returns. An empty title matches any
// title. With no match, it records a non-fatal test failure and returns null, so the test goes on.
HWND AppSyncMachineTest::window(const std::wstring& className, const std::wstring& title)
{
    for (const sim::DesktopWindow& w : desktop().windows()) {
        if (w.className == className && (title.empty() || w.title == title))
            return reinterpret_cast<HWND>(static_cast<uintptr_t>(w.handle));
    }
    ADD_FAILURE() << "the machine has no such window";
    return nullptr;
}

void AppSyncMachineTest::bringToFront(HWND w)
{
    desktop().setForeground(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(w)));
}

HWND AppSyncMachineTest::addWindow(const std::wstring& image, const std::wstring& className, const std::wstring& title,
                                   const sim::Rect& rect)
{
    sim::WindowDescription description;
    // If several processes share the image, the last one listed wins; if none does, processId
    // keeps its default.
    for (const sim::Desktop::Process& process : desktop().processes()) {
        if (process.imagePath == image)
            description.processId = process.id;
    }
    description.className = className;
    description.title = title;
    description.style = 0x16CF0000; // an ordinary overlapped window
    description.rect = rect;
    description.visible = true;
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(desktop().createWindow(description)));
}

void AppSyncMachineTest::showCalculatorIn(HWND frame, const sim::Rect& rect)
{
    sim::WindowDescription core;
    for (const sim::Desktop::Process& process : desktop().processes()) {
        if (process.imagePath == kCalculatorImage)
            core.processId = process.id;
    }
    // Setting the parent makes the CoreWindow a child of the frame, like the nested CoreWindows in
    // the machine description.
    core.parent = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(frame));
    core.className = L"Windows.UI.Core.CoreWindow";
    core.title = L"Calculator";
    core.rect = rect;
    core.visible = true;
    desktop().createWindow(core);
}

} // namespace test
