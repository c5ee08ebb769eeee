#include "ApplicationSyncWait.h"

#include "presenter/CurrentProduct.h"

#include <DebugPrint.h>

#include <windows.h>

namespace VMK {
namespace {

constexpr DWORD kLongestWaitMs = 30000;
constexpr DWORD kPollMs = 10;

// The plug-in's state now; nullptr-safe, as the product may stop while the thread waits.
bool applicationSyncState(int& state)
{
    IProduct* product = currentProduct();
    if (!product)
        return false;
    IPlugin* appSync = product->getPlugin(kAppSyncPluginId);
    state = appSync ? appSync->getState() : kPluginRunning;
    return true;
}

} // namespace

bool WaitForApplicationSync()
{
    int state = kPluginRunning;
    if (!applicationSyncState(state))
        return true;
    const DWORD start = GetTickCount();
    while (state != kPluginRunning) {
        if (GetTickCount() - start >= kLongestWaitMs) {
            DebugPrint(L"[ShowTintwellGui] application sync did not start in time\n");
            return true;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kPollMs, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) {
                PostQuitMessage(static_cast<int>(message.wParam));
                return false;
            }
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (!applicationSyncState(state))
            return false;
    }
    return true;
}

} // namespace VMK
