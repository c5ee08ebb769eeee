#pragma once
// Follows the HDR state of the active displays: probes each at start and then every 3 s on the
// main thread, and announces each display that switched with the data event
// "hdr_status_changed" (publisher 3; the event names no display). Windows 7 has no HDR: there
// every display answers false and nothing is probed.
//
// Start and ticks run on the main thread; the question is also asked from other threads (the
// shell menu is built on the product's worker), so the state is read under its lock and a
// question never adds to it.
#include "DXGI_API.h"
#include "IDisplay.h"

#include <TimerToken.h>

#include <map>
#include <memory>
#include <mutex>

namespace VMK {

class IProduct;

class HdrWatch {
public:
    // The event's key, and the timer's id and interval on the hidden main window.
    static constexpr const wchar_t* kChangedKey = L"hdr_status_changed";
    static constexpr UINT kTimerId = 18;
    static constexpr UINT kIntervalMs = 3000;

    // `displays` and `probe` outlive this.
    HdrWatch(IProduct* product, IDisplay& displays, DXGI_API& probe)
        : m_product(product), m_displays(displays), m_probe(probe)
    {
    }
    // Stops the timer, so that no tick reaches a watch that is gone.
    ~HdrWatch();
    HdrWatch(const HdrWatch&) = delete;
    HdrWatch& operator=(const HdrWatch&) = delete;

    // Probes every active display and, off Windows 7, starts the ticks.
    void start();
    // One tick: probes every active display and announces those that changed.
    void tick();
    // The last state seen of a display id; a display not seen yet counts as not in HDR. Any thread.
    bool isHdr(DWORD displayId) const;

private:
    // Windows 7 (either width), where DXGI reports no HDR.
    static bool isWindows7();

    IProduct* m_product;
    IDisplay& m_displays;
    DXGI_API& m_probe;
    // Display id -> shows HDR; guarded by m_statesLock. Probes run outside the lock.
    std::map<DWORD, bool> m_states;
    mutable std::mutex m_statesLock;
    // The repeating timer; empty on Windows 7 or when the product has no hidden window.
    TimerToken m_timer;
};

} // namespace VMK
