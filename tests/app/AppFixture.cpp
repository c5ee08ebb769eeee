#include "AppFixture.h"

#include <CTintwellApp.h>
#include <IEvent.h>
#include <ProductAssembly.h>
#include <ProductKey.h>

#include <sim/PopupMenus.h>

#include "support/WaitUntil.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace test {

void SystemEventRecorder::subscribeAll(VMK::IProduct* product)
{
    for (int id = 1; id <= 24; ++id)
        product->addListener(VMK::kSystemEventKind, id, this);
}

void SystemEventRecorder::onSystemEvent(int id, VMK::SystemEventArgs*)
{
    std::lock_guard lock(mutex_);
    ids_.push_back(id);
}

std::vector<int> SystemEventRecorder::ids() const
{
    std::lock_guard lock(mutex_);
    return ids_;
}

void SystemEventRecorder::clear()
{
    std::lock_guard lock(mutex_);
    ids_.clear();
}

bool SystemEventRecorder::waitFor(int id, DWORD timeoutMs) const
{
    return waitUntil(
        [&] {
            std::lock_guard lock(mutex_);
            return std::find(ids_.begin(), ids_.end(), id) != ids_.end();
        },
        timeoutMs);
}

AppTest::AppTest(double clockSpeed, std::string description) : MachineTest(clockSpeed, std::move(description))
{
    FakeNeighbours::get().reset();
}

int AppTest::runStart(const std::wstring& commandLine)
{
    VMK::App app(VMK::programProductFactory(VMK::ProductBuilders{}));
    VMK::CTintwellApp application(app);
    return application.run(GetModuleHandleW(nullptr), commandLine.c_str(), SW_SHOWDEFAULT);
}

std::optional<DWORD> AppTest::storedWindow()
{
    DWORD stored = 0;
    DWORD size = sizeof(stored);
    if (RegGetValueW(HKEY_CURRENT_USER, VMK::kProductKey, L"HWND", RRF_RT_REG_DWORD, nullptr, &stored, &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return stored;
}

bool AppTest::hasTrayIcon(HWND window)
{
    return tray().icon(handleValue(window), 128).has_value();
}

namespace {

void describe(const std::vector<sim::MenuEntry>& entries, const std::wstring& indent, std::vector<std::wstring>& lines)
{
    for (const sim::MenuEntry& entry : entries) {
        if (entry.kind == sim::MenuEntry::Kind::Separator) {
            lines.push_back(indent + L"-");
        } else if (entry.kind == sim::MenuEntry::Kind::Popup) {
            lines.push_back(indent + entry.text + L" >");
            describe(entry.entries, indent + L"  ", lines);
        } else {
            lines.push_back(indent + entry.text + L"=" + std::to_wstring(entry.command) + (entry.checked ? L"*" : L""));
        }
    }
}

} // namespace

std::vector<std::wstring> AppTest::trayMenu(HWND window)
{
    auto& menus = machine().component<sim::PopupMenus>();
    const size_t shown = menus.shown().size();
    menus.dismissNext();
    EXPECT_TRUE(tray().click(handleValue(window), 128, sim::Click::Right));
    std::vector<std::wstring> lines;
    if (waitUntil([&] { return menus.shown().size() > shown; }, 10000))
        describe(menus.shown().back().entries, L"", lines);
    else
        ADD_FAILURE() << "no tray menu shown";
    return lines;
}

uint32_t AppTest::otherProgramWindow(bool visible)
{
    sim::WindowDescription description;
    description.processId = desktop().startProcess(L"C:\\Program Files\\Editor\\editor.exe");
    description.className = L"EditorFrame";
    description.style = WS_OVERLAPPEDWINDOW;
    description.rect = sim::Rect{0, 0, 640, 480};
    description.visible = visible;
    return desktop().createWindow(description);
}

} // namespace test
