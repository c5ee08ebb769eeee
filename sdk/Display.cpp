/*
 * Implements the parts of CDisplay that need no DDC/CI traffic: the display's handle, index, ids,
 * label, device name and bridge block, the driver's names and info, and DDC/CI detection. The
 * display's record in the shared display cache is reached only through cacheRecord, which picks it
 * by m_displayIndex. RecordDdcUsable writes that record under the cache lock, while ddcUsable and
 * port only read it. Driver queries go to m_driver and answer empty or 0 when no driver was set.
 */
#include "Display.h"

#include "Caching.h"
#include "Driver.h"
#include "SdkDebugLog.h"

#include <cstdio>
#include <cstring>

namespace {

// DebugPrint drops a text of this many characters or more instead of cutting it.
constexpr int kDebugLineLimit = 256;

// Copies a driver's name without a terminator; the length becomes the name's length. The buffer
// must hold the name.
BOOL copyName(int (CDriver::*get)(char*, int) const, CDriver* driver, char* buffer, int* length)
{
    if (!driver || !buffer || !length)
        return FALSE;
    // On entry `*length` is the caller's capacity. The name is read into a zeroed 256-byte buffer
    // and copied without its NUL, so for "abc" with capacity 10, three bytes are copied and
    // `*length` becomes 3; a longer name leaves both untouched.
    char name[256] = {};
    (driver->*get)(name, sizeof name);
    const int size = static_cast<int>(std::strlen(name));
    if (size > *length)
        return FALSE;
    std::memcpy(buffer, name, size);
    *length = size;
    return TRUE;
}

} // namespace

CDisplay::CDisplay() = default;

CDisplay::~CDisplay() = default;

sDisplayCacheEntry* CDisplay::cacheRecord() const
{
    // Null when no cache exists, its section is not mapped, or the index lies outside 0 to 8,
    // since the section holds nine records.
    if (!g_pCaching || !g_pCaching->Section() || m_displayIndex < 0 || m_displayIndex >= kDisplayCacheRecords)
        return nullptr;
    return &g_pCaching->Section()->records[m_displayIndex];
}

bool CDisplay::ddcUsable() const
{
    const sDisplayCacheEntry* record = cacheRecord();
    return record && record->ddcUsable != 0;
}

bool CDisplay::RecordDdcUsable(bool usable)
{
    sDisplayCacheEntry* record = cacheRecord();
    if (!record)
        return false;
    // The lock is taken only once a record exists, so a display without one never locks the cache.
    g_pCaching->Lock();
    CAutoUnlock unlock(g_pCaching);
    record->ddcUsable = usable ? 1 : 0;
    return true;
}

int CDisplay::port() const
{
    const sDisplayCacheEntry* record = cacheRecord();
    // 0 also stands for a display without a cache record.
    return record ? record->displayPort : 0;
}

int CDisplay::GetDriverInfo(sDriverInfo* info, int* size)
{
    if (!info || !size)
        return 0;
    // A buffer too small for the record gets nothing but the size it needs.
    if (*size < static_cast<int>(sizeof(sDriverInfo))) {
        *size = sizeof(sDriverInfo);
        return 0;
    }
    // Zeroed, so a display without a driver still succeeds, with an all-zero record.
    sDriverInfo record{};
    if (m_driver)
        m_driver->GetDriverInfo(&record);
    std::memcpy(info, &record, sizeof record);
    *size = sizeof record;
    return 1;
}

void CDisplay::DebugPrint(const char* text, int length)
{
    if (text && length >= 0 && length < kDebugLineLimit)
        DebugLog("%.*s\n", length, text);
}

BOOL CDisplay::GetDriverAltName(char* buffer, int* length)
{
    return copyName(&CDriver::GetAltName, m_driver, buffer, length);
}

BOOL CDisplay::GetDriverName(char* buffer, int* length)
{
    return copyName(&CDriver::GetApiName, m_driver, buffer, length);
}

int CDisplay::DetectDDC()
{
    // A display without DDC/CI is asked again next time: the monitor may have been busy.
    if (m_ddcResult == 0 && m_driver)
        m_ddcResult = m_driver->DetectDDC(this);
    return m_ddcResult;
}

BOOL CDisplay::IsDDCSupportedVista()
{
    return m_driver && m_driver->VistaIsDDCSupported(this);
}

int CDisplay::SetDDCResult(int result)
{
    m_ddcResult = result;
    return 1;
}

BOOL CDisplay::GetDeviceName(char* buffer, int length)
{
    if (m_deviceName.empty() || !buffer || length <= 0)
        return FALSE;
    // snprintf cuts a longer name to length - 1 characters and always ends it with a NUL.
    std::snprintf(buffer, length, "%s", m_deviceName.c_str());
    return TRUE;
}

BOOL CDisplay::GetDisplayInfo(int id, char* buffer, int* size)
{
    // A negative answer from the cache counts as failure.
    return g_pCaching && g_pCaching->GetDisplayInfo(this, id, buffer, size) >= 0;
}

int CDisplay::GetDisplayId(int* id)
{
    if (id)
        *id = m_applicationDisplayId;
    return 1;
}

int CDisplay::SetDisplayId(int id)
{
    m_applicationDisplayId = id;
    return 1;
}

int CDisplay::SetLabel(const char* text, int)
{
    // A null text stores an empty label, which GetLabel then refuses.
    m_label = text ? text : "";
    return 1;
}

BOOL CDisplay::GetLabel(char* buffer, int* length)
{
    // Unlike copyName, this needs room for the NUL: "TV" needs `*length` of at least 3; three
    // bytes are copied and `*length` becomes 2.
    if (m_label.empty() || !buffer || !length || static_cast<int>(m_label.size()) >= *length)
        return FALSE;
    std::memcpy(buffer, m_label.c_str(), m_label.size() + 1);
    *length = static_cast<int>(m_label.size());
    return TRUE;
}

int CDisplay::SetBridgeInfo(const void* block)
{
    // Exactly 208 bytes are copied either way; the caller's block must be at least that large.
    if (block)
        std::memcpy(m_bridgeBlock, block, sizeof m_bridgeBlock);
    return 1;
}

int CDisplay::GetBridgeInfo(void* block)
{
    if (block)
        std::memcpy(block, m_bridgeBlock, sizeof m_bridgeBlock);
    return 1;
}

std::optional<bool> CDisplay::ReadCapabilitiesItself(std::string&)
{
    // The base reads nothing itself, so the reader falls back to DDC/CI segments.
    return std::nullopt;
}
