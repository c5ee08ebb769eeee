// Windows' monitor configuration API (dxva2): physical monitors and their DDC/CI transactions,
// framed byte by byte onto each monitor's I2C bus.
#include "dxva2/DdcCiLink.h"
#include "dxva2/MonitorTargets.h"
#include "dxva2/PhysicalMonitorHandles.h"

#include <physicalmonitorenumerationapi.h>
#include <lowlevelmonitorconfigurationapi.h>

#include <sim/Machine.h>
#include <sim/ddcci/DdcCiMonitors.h>

#include <cwchar>

using win32::dxva2::DdcCiLink;
using win32::dxva2::PhysicalMonitorHandles;

namespace {

// Stores the error as the thread's last error and returns FALSE; the cast keeps the LONG's bits,
// so graphics error codes pass through unchanged.
BOOL fail(LONG error)
{
    SetLastError(static_cast<DWORD>(error));
    return FALSE;
}

// Runs one DDC/CI operation on the monitor a physical handle names, with the monitor's bus to
// itself; returns the operation's error.
template <class Operation>
LONG withMonitor(HANDLE physicalMonitor, Operation operation)
{
    // The checks run in this order: an unknown or destroyed handle fails before the attachment
    // check, and an unplugged monitor fails before any lock is taken or any byte is sent.
    std::string monitorId;
    auto& handles = PhysicalMonitorHandles::instance();
    if (!handles.lookup(physicalMonitor, monitorId))
        return ERROR_GRAPHICS_INVALID_PHYSICAL_MONITOR_HANDLE;
    if (!win32::dxva2::monitorAttached(monitorId))
        return ERROR_GRAPHICS_MONITOR_NO_LONGER_EXISTS;
    // The per-monitor lock spans the whole operation, retries and sleeps included. A second thread
    // on the same monitor therefore waits until the exchange is done, while other monitors go on
    // in parallel. The link is built afresh on each call and holds only a reference to the bus.
    std::lock_guard transaction(handles.transactionLock(monitorId));
    DdcCiLink link(sim::Machine::current().component<sim::DdcCiMonitors>().bus(monitorId));
    return operation(link);
}

// Success leaves the last error as it was; only a failure sets it.
BOOL finish(LONG error)
{
    if (error != ERROR_SUCCESS)
        return fail(error);
    return TRUE;
}

} // namespace

// Counts every monitor of the handle's clone group; an HMONITOR the display model does not know
// gives ERROR_INVALID_HANDLE.
BOOL WINAPI GetNumberOfPhysicalMonitorsFromHMONITOR(HMONITOR hMonitor, LPDWORD pdwNumberOfPhysicalMonitors)
{
    if (!pdwNumberOfPhysicalMonitors)
        return fail(ERROR_INVALID_PARAMETER);
    const auto targets = win32::dxva2::monitorTargetsOf(hMonitor);
    if (!targets)
        return fail(ERROR_INVALID_HANDLE);
    *pdwNumberOfPhysicalMonitors = static_cast<DWORD>(targets->size());
    return TRUE;
}

BOOL WINAPI GetPhysicalMonitorsFromHMONITOR(HMONITOR hMonitor, DWORD dwPhysicalMonitorArraySize,
                                            LPPHYSICAL_MONITOR pPhysicalMonitorArray)
{
    if (!pPhysicalMonitorArray)
        return fail(ERROR_INVALID_PARAMETER);
    const auto targets = win32::dxva2::monitorTargetsOf(hMonitor);
    if (!targets)
        return fail(ERROR_INVALID_HANDLE);
    // The array must hold every target; a smaller one fails before any handle is opened. Each
    // successful call opens new handles, so calling twice gives two sets that each need
    // destroying.
    if (dwPhysicalMonitorArraySize < targets->size())
        return fail(ERROR_INVALID_PARAMETER);
    for (size_t i = 0; i < targets->size(); ++i) {
        PHYSICAL_MONITOR& entry = pPhysicalMonitorArray[i];
        entry.hPhysicalMonitor = PhysicalMonitorHandles::instance().open((*targets)[i].monitorId);
        // Zeroing first, then copying at most one character fewer than the array holds, keeps the
        // description null-terminated and cuts longer ones short.
        std::wmemset(entry.szPhysicalMonitorDescription, L'\0', PHYSICAL_MONITOR_DESCRIPTION_SIZE);
        const std::wstring& description = (*targets)[i].description;
        std::wmemcpy(entry.szPhysicalMonitorDescription, description.c_str(),
                     std::min<size_t>(description.size(), PHYSICAL_MONITOR_DESCRIPTION_SIZE - 1));
    }
    return TRUE;
}

BOOL WINAPI DestroyPhysicalMonitor(HANDLE hMonitor)
{
    if (!PhysicalMonitorHandles::instance().close(hMonitor))
        return fail(ERROR_GRAPHICS_INVALID_PHYSICAL_MONITOR_HANDLE);
    return TRUE;
}

BOOL WINAPI DestroyPhysicalMonitors(DWORD dwPhysicalMonitorArraySize, LPPHYSICAL_MONITOR pPhysicalMonitorArray)
{
    if (dwPhysicalMonitorArraySize && !pPhysicalMonitorArray)
        return fail(ERROR_INVALID_PARAMETER);
    // Every handle is closed even when one of them is not valid.
    LONG error = ERROR_SUCCESS;
    // A count of zero succeeds without reading the array. One bad handle among several makes the
    // call fail, although the others are closed.
    for (DWORD i = 0; i < dwPhysicalMonitorArraySize; ++i)
        if (!PhysicalMonitorHandles::instance().close(pPhysicalMonitorArray[i].hPhysicalMonitor))
            error = ERROR_GRAPHICS_INVALID_PHYSICAL_MONITOR_HANDLE;
    return finish(error);
}

// Each output pointer is optional and is written only when the monitor's reply was accepted.
BOOL WINAPI GetVCPFeatureAndVCPFeatureReply(HANDLE hMonitor, BYTE bVCPCode, LPMC_VCP_CODE_TYPE pvct,
                                            LPDWORD pdwCurrentValue, LPDWORD pdwMaximumValue)
{
    return finish(withMonitor(hMonitor, [&](DdcCiLink& link) {
        MC_VCP_CODE_TYPE type = MC_SET_PARAMETER;
        DWORD current = 0, maximum = 0;
        const LONG error = link.getVcp(bVCPCode, type, current, maximum);
        if (error == ERROR_SUCCESS) {
            if (pvct)
                *pvct = type;
            if (pdwCurrentValue)
                *pdwCurrentValue = current;
            if (pdwMaximumValue)
                *pdwMaximumValue = maximum;
        }
        return error;
    }));
}

// The range check comes before the handle is looked up, so an out-of-range value reports
// ERROR_INVALID_PARAMETER even on a bad handle.
BOOL WINAPI SetVCPFeature(HANDLE hMonitor, BYTE bVCPCode, DWORD dwNewValue)
{
    // DDC/CI carries 16 bits; a larger value is refused rather than cut short.
    if (dwNewValue > 0xFFFF)
        return fail(ERROR_INVALID_PARAMETER);
    return finish(withMonitor(hMonitor, [&](DdcCiLink& link) {
        return link.setVcp(bVCPCode, static_cast<WORD>(dwNewValue));
    }));
}

BOOL WINAPI SaveCurrentSettings(HANDLE hMonitor)
{
    return finish(withMonitor(hMonitor, [](DdcCiLink& link) { return link.saveSettings(); }));
}

// The length counts the terminating zero: a 120-character string reports 121. The whole string is
// read from the monitor to learn it, and read again by CapabilitiesRequestAndCapabilitiesReply.
BOOL WINAPI GetCapabilitiesStringLength(HANDLE hMonitor, LPDWORD pdwCapabilitiesStringLengthInCharacters)
{
    if (!pdwCapabilitiesStringLengthInCharacters)
        return fail(ERROR_INVALID_PARAMETER);
    return finish(withMonitor(hMonitor, [&](DdcCiLink& link) {
        std::string text;
        const LONG error = link.readCapabilities(text);
        if (error == ERROR_SUCCESS)
            *pdwCapabilitiesStringLengthInCharacters = static_cast<DWORD>(text.size() + 1);
        return error;
    }));
}

BOOL WINAPI CapabilitiesRequestAndCapabilitiesReply(HANDLE hMonitor, LPSTR pszASCIICapabilitiesString,
                                                    DWORD dwCapabilitiesStringLengthInCharacters)
{
    if (!pszASCIICapabilitiesString || dwCapabilitiesStringLengthInCharacters == 0)
        return fail(ERROR_INVALID_PARAMETER);
    return finish(withMonitor(hMonitor, [&](DdcCiLink& link) {
        std::string text;
        const LONG error = link.readCapabilities(text);
        if (error != ERROR_SUCCESS)
            return error;
        // A buffer of exactly the reported length fits; a shorter one gets
        // ERROR_INSUFFICIENT_BUFFER and is left untouched. The copy takes the zero from c_str()
        // along with the text.
        if (text.size() + 1 > dwCapabilitiesStringLengthInCharacters)
            return static_cast<LONG>(ERROR_INSUFFICIENT_BUFFER);
        std::memcpy(pszASCIICapabilitiesString, text.c_str(), text.size() + 1);
        return static_cast<LONG>(ERROR_SUCCESS);
    }));
}
