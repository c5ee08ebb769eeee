/*
 * Keeps a map from display id to HDR state under a lock. start() fills it afresh, each timer tick
 * updates it and fires a data event for every display that switched, and isHdr() only reads it.
 */
#include "HdrWatch.h"

#include <DataEventArgs.h>
#include <IExecute.h>
#include <IPlugin.h>
#include <IProduct.h>
#include <MemberFuncJob.h>
#include <SystemInfo.h>

#include <list>

namespace VMK {

HdrWatch::~HdrWatch()
{
    // The timer is stopped before the map is cleared, since its job holds a raw pointer to this
    // watch.
    if (m_timer)
        m_timer.stop();
    std::lock_guard guard(m_statesLock);
    m_states.clear();
}

bool HdrWatch::isWindows7()
{
    const std::wstring name = GetOsName();
    return name == L"WIN7" || name == L"WIN7_64";
}

void HdrWatch::start()
{
    const bool windows7 = isWindows7();
    std::list<DisplayInfo> active;
    m_displays.getActiveDisplayInfos(active);
    std::map<DWORD, bool> states;
    for (const DisplayInfo& record : active)
        states[static_cast<DWORD>(record.displayId)] = !windows7 && m_probe.isHdr(record.adapterName);
    {
        std::lock_guard guard(m_statesLock);
        // Swapping in the new map drops displays that are no longer active; all probing was done
        // before the lock was taken.
        m_states.swap(states);
    }
    if (windows7)
        return;
    auto* dispatcher = dynamic_cast<IExecute*>(m_product);
    std::shared_ptr<IVMKJob> job = std::make_shared<MemberFuncJob<HdrWatch>>(0, &HdrWatch::tick, this);
    // A failed timer start is only logged; the states from start() then stay as they were.
    if (dispatcher == nullptr || !dispatcher->startTimer(kTimerId, kIntervalMs, true, &job, &m_timer))
        OutputDebugStringW(L"HdrWatch: no timer; the HDR state is not followed\n");
}

void HdrWatch::tick()
{
    std::list<DisplayInfo> active;
    m_displays.getActiveDisplayInfos(active);
    for (const DisplayInfo& record : active) {
        const bool hdr = m_probe.isHdr(record.adapterName);
        {
            std::lock_guard guard(m_statesLock);
            // operator[] adds an unseen display as false, so a new display already in HDR fires an
            // event and one not in HDR fires none.
            bool& known = m_states[static_cast<DWORD>(record.displayId)];
            if (hdr == known)
                continue;
            known = hdr;
        }
        // Announced outside the lock: a handler may ask the state again.
        if (m_product != nullptr) {
            DataEventArgs args(kChangedKey);
            // One event is fired for each display that changed within a tick.
            m_product->fireDataEvent(kDisplaysPluginId, &args);
        }
    }
}

bool HdrWatch::isHdr(DWORD displayId) const
{
    std::lock_guard guard(m_statesLock);
    // find is used rather than operator[], so a question never adds an entry.
    const auto state = m_states.find(displayId);
    return state != m_states.end() && state->second;
}

} // namespace VMK
