#pragma once
// The MCCS handles the Intel DDC/CI drivers keep open, shared between processes through the
// named 40-byte section "Global\VMK_IntelAPI_MccsHandle_Cache" when another process has
// created it: a count of the drivers that hold it, then nine handle slots. Display n (1 to 8)
// keeps its handle in slot n, as every process using the section expects; display 9 takes the
// otherwise unused slot 0. Without the section the cache is private and holds nothing, so every
// use opens and closes its own handle.
#include <windows.h>

#include <cstdint>
#include <optional>

struct sMccsHandleCache {
    LONG count;          // Intel DDC/CI drivers, in all processes, that hold the section
    ULONG handles[9];    // open MCCS handle per slot, 0 when none
};
static_assert(sizeof(sMccsHandleCache) == 40, "the shared handle cache is 40 bytes");

class CIntelMccsHandleCache {
public:
    static constexpr const char* kSectionName = "Global\\VMK_IntelAPI_MccsHandle_Cache";

    // Opens the section when it exists and counts this driver in.
    CIntelMccsHandleCache();
    // Counts this driver out and unmaps the section.
    ~CIntelMccsHandleCache();
    CIntelMccsHandleCache(const CIntelMccsHandleCache&) = delete;
    CIntelMccsHandleCache& operator=(const CIntelMccsHandleCache&) = delete;

    // Whether handles are kept open: the shared section is there and holds drivers.
    bool KeepsHandles() const noexcept;
    // The slot of a display number, or nothing for a display without one.
    static std::optional<int> SlotOf(int displayNumber) noexcept;
    // The handle cached for the display, 0 when none.
    ULONG Handle(int displayNumber) const noexcept;
    void SetHandle(int displayNumber, ULONG handle) noexcept;
    // Clears the display's slot when it still holds `handle`.
    void ClearHandle(int displayNumber, ULONG handle) noexcept;

private:
    HANDLE m_mapping = nullptr;
    sMccsHandleCache* m_view = nullptr;
};
