/*
 * Builds the pieces the service tests share. companionMachine inserts a services block into the
 * default machine description, and NamedProduct maps an index to the service name or a full pipe
 * path. programWindow creates a visible window of a started process on the current simulated
 * desktop. The client fixture initialises its plugin once the machine exists, and service() finds
 * the simulated companion service under its service name.
 */
#include "ServiceFixture.h"

#include <sim/Desktop.h>

namespace test {

std::string companionMachine(bool running, bool markerWindow)
{
    std::string description = sim::defaultMachineDescription();
    const std::string service = std::string(R"(<services><service name="TAVOMonovueService" running=")") +
                                (running ? "true" : "false") + R"(">
  <companion-service marker-window=")" + (markerWindow ? "true" : "false") + R"("/>
</service></services>)";
    // rfind puts the services block just before the last "</machine>", so it lands inside the root
    // element.
    description.insert(description.rfind("</machine>"), service);
    return description;
}

std::wstring NamedProduct::getServiceName(int which)
{
    // Index 0 is the service name, and 1 and 2 are the full paths of the generic and partition
    // pipes. Any other index gets an empty name.
    switch (which) {
    case 0:
        return L"TAVOMonovueService";
    case 1:
        return L"\\\\.\\pipe\\TAVOMonovue_REQ_GENERIC_Service";
    case 2:
        return L"\\\\.\\pipe\\TAVOMonovue_DesktopPartition_Service";
    default:
        return {};
    }
}

ServiceClientTest::ServiceClientTest(std::string description) : MachineTest(kFast, std::move(description))
{
    // The MachineTest base is constructed first, so init runs against a machine whose services
    // already exist.
    plugin.init();
}

sim::CompanionService& ServiceClientTest::service()
{
    // The cast to a reference throws std::bad_cast if the program registered under this name is
    // not a CompanionService.
    return dynamic_cast<sim::CompanionService&>(*services().program(L"TAVOMonovueService"));
}

HWND programWindow()
{
    auto& desktop = sim::Machine::current().component<sim::Desktop>();
    sim::WindowDescription description;
    description.processId = desktop.startProcess(L"C:\\Program Files\\Editor\\editor.exe");
    description.className = L"EditorFrame";
    description.style = WS_OVERLAPPEDWINDOW;
    description.rect = sim::Rect{100, 100, 500, 400};
    description.visible = true;
    // The desktop's window id becomes an HWND, so Win32 calls such as GetWindowRect can address
    // the simulated window.
    return reinterpret_cast<HWND>(uintptr_t{desktop.createWindow(description)});
}

RECT ServiceClientTest::rectOf(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

} // namespace test
