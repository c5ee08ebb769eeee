/*
 * Routes system events for the displays plug-in and reports display changes. Display changes, and
 * some session changes, ask the plug-in for a later re-enumeration, and hotkey messages go to the
 * hotkey manager. schedule posts a delay and then a re-enumeration job to a given thread, and it
 * keeps at most one of these waiting at a time. publish fires one of two data events and then
 * posts a command to the hidden main window.
 */
#include "DisplayChangeEvents.h"

#include "DispSettingChangedEventArgs.h"
#include "ReEnumDisplayJob.h"

#include <DelayJob.h>
#include <IApp.h>
#include <IExecute.h>
#include <IProduct.h>
#include <SystemEventId.h>
#include <WmNotificationArgs.h>

#include <wtsapi32.h>

namespace VMK {

void DisplayChangeEvents::onSystemEvent(int id, SystemEventArgs* args, IDisplayModeHotkeys* hotkeys)
{
    // Any argument that is not a window message is ignored, whatever the event id.
    const auto* message = dynamic_cast<const WmNotificationArgs*>(args);
    if (message == nullptr)
        return;
    switch (id) {
    case kDisplayChanged: m_displays.reEnumerateLater(); break;
    case kSessionChanged:
        // A console connect re-enumerates only while a remote disconnect is pending. The remote
        // connect and disconnect notifications only set or clear that flag.
        if (message->wParam == WTS_CONSOLE_CONNECT && m_remoteDisconnected.load())
            m_displays.reEnumerateLater();
        else if (message->wParam == WTS_REMOTE_CONNECT)
            m_remoteDisconnected = false;
        else if (message->wParam == WTS_REMOTE_DISCONNECT)
            m_remoteDisconnected = true;
        break;
    case kHotkey:
        if (hotkeys != nullptr)
            hotkeys->onHotkey(LOWORD(message->lParam), HIWORD(message->lParam));
        break;
    default: break;
    }
}

void DisplayChangeEvents::schedule(IProduct* product, IVMKThread* thread, DWORD delayMs, DisplayRecordMap before)
{
    auto* dispatcher = dynamic_cast<IExecute*>(product);
    if (dispatcher == nullptr || thread == nullptr)
        return;
    MapLock::Guard guard(m_scheduleLock);
    const int lastState = m_lastReEnumeration ? m_lastReEnumeration->getState() : 0;
    // A job that is still queued will read the newest state when it runs, so this call's `before`
    // is dropped.
    if (lastState == WorkOperation::kStateQueued)
        return;
    // When no re-enumeration exists or the last one has finished, a DelayJob goes first so the
    // change can settle. Behind a running job, the new one follows without a delay.
    if (lastState != WorkOperation::kStateRunning) {
        std::shared_ptr<IVMKJob> delay = std::make_shared<DelayJob>(0, delayMs);
        dispatcher->runOnThread(thread, &delay, nullptr, IVMKThread::kPostPriority);
    }
    std::shared_ptr<IVMKJob> job = std::make_shared<ReEnumDisplayJob>(m_displays, std::move(before));
    std::shared_ptr<WorkOperation> token;
    // The token is kept only when posting succeeded; otherwise the previous operation stays the
    // one that is watched.
    if (dispatcher->runOnThread(thread, &job, &token, IVMKThread::kPostPriority))
        m_lastReEnumeration = std::move(token);
}

void DisplayChangeEvents::publish(IProduct* product, bool changed, std::vector<DispConfigChangedEventArgs::IdPair> pairs)
{
    if (product == nullptr)
        return;
    if (changed) {
        DispConfigChangedEventArgs args(std::move(pairs));
        product->fireDataEvent(kPublisherId, &args);
    } else {
        DispSettingChangedEventArgs args;
        product->fireDataEvent(kPublisherId, &args);
    }
    // The hidden window hears of the change after either event.
    notifyHiddenWindow(product);
}

void DisplayChangeEvents::notifyHiddenWindow(IProduct* product)
{
    IApp* app = product->getApp();
    INT_PTR value = 0;
    if (app == nullptr || !app->getValue(IApp::kHiddenWindow, &value) || value == 0)
        return;
    const HWND window = reinterpret_cast<HWND>(value);
    // PostMessageW only queues the message; a failure is logged with its GetLastError code and is
    // otherwise ignored.
    if (!PostMessageW(window, WM_COMMAND, kDisplayChangedCommand, 0))
        product->log(L"Displays: the hidden window missed the display change (error %u)",
                     static_cast<unsigned>(GetLastError()));
}

} // namespace VMK
