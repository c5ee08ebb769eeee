#include "support/RunningInstance.h"

#include "support/WaitUntil.h"

#include <CTintwellApp.h>
#include <ProductAssembly.h>
#include <ProductKey.h>
#include <ProgramWindows.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace test {

uint32_t handleValue(HWND window)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
}

RunningInstance::RunningInstance(std::wstring commandLine, VMK::IBrandDisplays* displays,
                                 VMK::ProductBuilders builders)
    : commandLine_(std::move(commandLine))
{
    thread_ = std::thread([this, displays, builders = std::move(builders)] {
        threadId_ = GetCurrentThreadId();
        VMK::App app(VMK::programProductFactory(builders));
        app.setBrandDisplays(displays);
        app_ = &app;
        VMK::CTintwellApp application(app);
        const int code = application.run(GetModuleHandleW(nullptr), commandLine_.c_str(), SW_SHOWDEFAULT);
        app_ = nullptr;
        exitCode_ = code;
    });
}

RunningInstance::~RunningInstance()
{
    if (!end()) {
        ADD_FAILURE() << "the program under test did not end when asked to; the test's process ends here";
        std::_Exit(EXIT_FAILURE);
    }
    thread_.join();
}

bool RunningInstance::end()
{
    if (ended())
        return true;
    waitUntil([this] { return ended() || window_.load() || VMK::g_hiddenWindow.load(); });
    HWND window = window_.load() ? window_.load() : VMK::g_hiddenWindow.load();
    if (window)
        PostMessageW(window, WM_COMMAND, 3247, 0);
    if (window && waitUntil([this] { return ended(); }))
        return true;
    if (const DWORD threadId = threadId_.load())
        PostThreadMessageW(threadId, WM_QUIT, 0, 0);
    return waitUntil([this] { return ended(); });
}

bool RunningInstance::waitUntilRunning(DWORD timeoutMs)
{
    bool running = false;
    waitUntil(
        [&] {
            if (ended())
                return true;
            HWND hidden = VMK::g_hiddenWindow.load();
            if (!hidden)
                return false;
            window_ = hidden;
            DWORD stored = 0;
            DWORD size = sizeof(stored);
            running = RegGetValueW(HKEY_CURRENT_USER, VMK::kProductKey, L"HWND", RRF_RT_REG_DWORD, nullptr, &stored,
                                   &size) == ERROR_SUCCESS &&
                      stored == handleValue(hidden);
            return running;
        },
        timeoutMs);
    return running;
}

std::optional<int> RunningInstance::waitForExit(DWORD timeoutMs)
{
    if (!waitUntil([this] { return ended(); }, timeoutMs))
        return std::nullopt;
    return exitCode_.load();
}

} // namespace test
