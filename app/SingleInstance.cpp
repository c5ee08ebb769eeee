#include "SingleInstance.h"

#include "HiddenWindow.h"

#include <DebugPrint.h>

namespace VMK {
namespace {

constexpr DWORD kLookAgainMs = 50;

} // namespace

SingleInstance::~SingleInstance()
{
    if (m_mutex)
        CloseHandle(m_mutex);
}

bool SingleInstance::claim()
{
    m_mutex = CreateMutexW(nullptr, FALSE, kMutexName);
    const DWORD error = GetLastError();
    if (!m_mutex) {
        DebugPrint(L"[SingleInstance] no mutex: %lu\n", error);
        return true;
    }
    return error != ERROR_ALREADY_EXISTS;
}

HWND SingleInstance::findRunning(bool anotherHoldsMutex) const
{
    HWND running = FindWindowW(HiddenWindow::kClassName, nullptr);
    const DWORD start = GetTickCount();
    while (!running && anotherHoldsMutex && GetTickCount() - start < kWindowWaitMs) {
        Sleep(kLookAgainMs);
        running = FindWindowW(HiddenWindow::kClassName, nullptr);
    }
    return running;
}

} // namespace VMK
