/*
 * Joins a named shared section made by another process, counts this driver among its holders for
 * the object's lifetime, and reads and writes per-display MCCS handle slots in it. When the
 * section is missing or cannot be mapped, the view stays null and every accessor does nothing or
 * returns 0.
 */
#include "IntelMccsHandleCache.h"

#include "SdkDebugLog.h"

namespace {

// Displays 1 to 8 map to the slot with their own number, display 9 to slot 0, and any other number
// to no slot.
constexpr int kLastSharedSlot = 8;
constexpr int kNinthDisplay = 9;
constexpr int kNinthDisplaySlot = 0;

} // namespace

CIntelMccsHandleCache::CIntelMccsHandleCache()
{
    // The section is made by whoever shares handles with us; this driver only joins it.
    m_mapping = OpenFileMappingA(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, kSectionName);
    if (!m_mapping) {
        DebugLog("[CIntelDriver::CreateGlobalCache] Could not create file mapping object (%d).\n",
                 static_cast<int>(GetLastError()));
        return;
    }
    m_view = static_cast<sMccsHandleCache*>(MapViewOfFile(m_mapping, FILE_MAP_WRITE, 0, 0, sizeof(sMccsHandleCache)));
    if (!m_view) {
        DebugLog("[CIntelDriver::CreateGlobalCache] Could not map view of file (%d).\n", static_cast<int>(GetLastError()));
        CloseHandle(m_mapping);
        m_mapping = nullptr;
        return;
    }
    // The increment returns the new count, so the lock message is logged only when this driver is
    // the first holder.
    if (InterlockedIncrement(&m_view->count) == 1)
        DebugLog("[CIntelDriver::CreateGlobalCache] lock Intel MCCS handle.\n");
}

CIntelMccsHandleCache::~CIntelMccsHandleCache()
{
    if (!m_view)
        return;
    InterlockedDecrement(&m_view->count);
    DebugLog("[CIntelDriver::CloseGlobalCache] unlock Intel MCCS handle.\n");
    UnmapViewOfFile(m_view);
    CloseHandle(m_mapping);
}

bool CIntelMccsHandleCache::KeepsHandles() const noexcept
{
    // Comparing with 0 and exchanging 0 changes nothing; it only reads the current count
    // atomically.
    return m_view && InterlockedCompareExchange(&m_view->count, 0, 0) > 0;
}

std::optional<int> CIntelMccsHandleCache::SlotOf(int displayNumber) noexcept
{
    if (displayNumber >= 1 && displayNumber <= kLastSharedSlot)
        return displayNumber;
    // For example, display 9 uses slot 0, while display 10 has no slot, so Handle gives 0 and
    // SetHandle ignores it.
    if (displayNumber == kNinthDisplay)
        return kNinthDisplaySlot;
    return std::nullopt;
}

ULONG CIntelMccsHandleCache::Handle(int displayNumber) const noexcept
{
    const std::optional<int> slot = SlotOf(displayNumber);
    return m_view && slot ? m_view->handles[*slot] : 0;
}

void CIntelMccsHandleCache::SetHandle(int displayNumber, ULONG handle) noexcept
{
    if (const std::optional<int> slot = SlotOf(displayNumber); m_view && slot)
        m_view->handles[*slot] = handle;
}

void CIntelMccsHandleCache::ClearHandle(int displayNumber, ULONG handle) noexcept
{
    // Clearing only a matching handle keeps a handle stored later by another holder.
    if (const std::optional<int> slot = SlotOf(displayNumber); m_view && slot && m_view->handles[*slot] == handle)
        m_view->handles[*slot] = 0;
}
