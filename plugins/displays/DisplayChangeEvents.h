#pragma once
// How the displays plug-in follows the system: display changes and session changes lead to a
// re-enumeration on the plug-in's own thread (a burst of them to one), pressed hotkeys go to the
// display-mode hotkey manager, and after a re-enumeration the rest of the system hears what
// changed ("ConfigChanged" or "SettingChanged") and the hidden main window is told.
#include "DispConfigChangedEventArgs.h"
#include "DisplayId.h"
#include "IDisplay.h"
#include "IDisplayModeHotkeys.h"

#include <IVMKThread.h>
#include <MapLock.h>
#include <WorkOperation.h>

#include <windows.h>

#include <atomic>
#include <memory>
#include <vector>

namespace VMK {

class IProduct;
class SystemEventArgs;

class DisplayChangeEvents {
public:
    // The WM_COMMAND id the hidden main window receives after a re-enumeration.
    static constexpr WPARAM kDisplayChangedCommand = 3269;
    // How long a display change settles before the displays are enumerated again.
    static constexpr DWORD kReEnumerationDelayMs = 500;
    // The data events' publisher: the displays plug-in.
    static constexpr int kPublisherId = 3;

    // `displays` is the plug-in; it outlives this.
    explicit DisplayChangeEvents(IDisplay& displays) : m_displays(displays) {}
    ~DisplayChangeEvents() = default;
    DisplayChangeEvents(const DisplayChangeEvents&) = delete;
    DisplayChangeEvents& operator=(const DisplayChangeEvents&) = delete;

    // System events 1 (display change), 2 (session change) and 18 (hotkey); others, and
    // arguments that are no window message, are ignored. Runs on the firing (main) thread.
    void onSystemEvent(int id, SystemEventArgs* args, IDisplayModeHotkeys* hotkeys);

    // Queues a re-enumeration on `thread` through the product's dispatcher, after `delayMs`.
    // Nothing when one is still queued: it will read the newest state. While one runs, the new
    // one is queued behind it without a delay.
    void schedule(IProduct* product, IVMKThread* thread, DWORD delayMs, DisplayRecordMap before);

    // Fires "ConfigChanged" with the pairs when the set changed, else "SettingChanged"; then
    // tells the hidden main window. On the calling thread.
    static void publish(IProduct* product, bool changed, std::vector<DispConfigChangedEventArgs::IdPair> pairs);

    // A remote session disconnected and no remote session connected since.
    bool remoteDisconnected() const noexcept { return m_remoteDisconnected.load(); }

private:
    // Posts WM_COMMAND kDisplayChangedCommand to the hidden main window, when there is one.
    static void notifyHiddenWindow(IProduct* product);

    IDisplay& m_displays;
    std::atomic<bool> m_remoteDisconnected{false};
    // Guards m_lastReEnumeration.
    MapLock m_scheduleLock;
    // The operation of the last re-enumeration posted; released with this object.
    std::shared_ptr<WorkOperation> m_lastReEnumeration;
};

} // namespace VMK
