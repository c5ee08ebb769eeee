#include "DialogStandIn.h"

#include "support/WaitUntil.h"

#include <ProgramWindows.h>

#include <algorithm>
#include <mutex>

namespace test {
namespace {

std::mutex g_mutex;
std::vector<std::pair<UINT, WPARAM>> g_seen; // guarded by g_mutex

} // namespace

DialogStandIn::DialogStandIn()
{
    {
        std::lock_guard lock(g_mutex);
        g_seen.clear();
    }
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &DialogStandIn::windowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"MainDialogStandIn";
    RegisterClassW(&windowClass);
    window_ = CreateWindowExW(0, L"MainDialogStandIn", L"Monovue", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    VMK::g_mainDialogWindow = window_;
}

DialogStandIn::~DialogStandIn()
{
    VMK::g_mainDialogWindow = nullptr;
    DestroyWindow(window_);
}

bool DialogStandIn::waitFor(UINT message, WPARAM wParam)
{
    return waitUntil([&] {
        MSG queued;
        while (PeekMessageW(&queued, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&queued);
        const std::vector<std::pair<UINT, WPARAM>> seen = messages();
        return std::find(seen.begin(), seen.end(), std::make_pair(message, wParam)) != seen.end();
    });
}

std::vector<std::pair<UINT, WPARAM>> DialogStandIn::messages() const
{
    std::lock_guard lock(g_mutex);
    return g_seen;
}

LRESULT CALLBACK DialogStandIn::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_CLOSE && message != WM_COMMAND)
        return DefWindowProcW(window, message, wParam, lParam);
    std::lock_guard lock(g_mutex);
    g_seen.emplace_back(message, wParam);
    return 0;
}

} // namespace test
