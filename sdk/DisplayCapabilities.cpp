// The display base's capabilities operations: they forward to the process's capabilities
// reader, which keeps the string and its parsed tables in the display's cache record.
#include "Display.h"

#include "Capstring.h"
#include "Driver.h"
#include "RegistryHelpers.h"
#include "SdkLog.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// 32 int32 values, 128 bytes; the `size` arguments below are compared against this byte count.
constexpr int kValueListBytes = sizeof(sCapEntry::values);
// What GetCapStringVista's caller gives: a longer string is refused, not cut.
constexpr int kVistaCapabilitiesCapacity = 1024;

} // namespace

bool CDisplay::parseIfNeeded()
{
    if (!g_pCapstring)
        return false;
    // Tables parsed before are reused only while the shared cache is valid; otherwise the string
    // is parsed again.
    if (CCapstring::IsCacheValid() && g_pCapstring->IsParsed(this))
        return true;
    return g_pCapstring->ParseCapabilities(this);
}

BOOL CDisplay::GetCapString(char* buffer, int* length)
{
    if (!g_pCapstring || !buffer || !length)
        return FALSE;
    // Taken before getCaps, which may fetch the text and mark it fetched.
    const bool wasFetched = CCapstring::IsCacheValid() && g_pCapstring->IsFetched(this);
    if (!g_pCapstring->getCaps(this, buffer, length))
        return FALSE;
    // A text read anew must be parsed anew.
    if (!wasFetched)
        g_pCapstring->ResetParsedFlag(this);
    return TRUE;
}

int CDisplay::SetCapsToCache(const char* text, int length)
{
    return g_pCapstring && g_pCapstring->setCapsToCache(this, text, length) ? 1 : 0;
}

int CDisplay::GetCapStringLength()
{
    return g_pCapstring ? g_pCapstring->GetCapsLength(this) : 0;
}

BOOL CDisplay::CapsIsCapSupported(int code)
{
    if (!g_pCapstring)
        return FALSE;
    if (!CCapstring::IsCacheValid() || !g_pCapstring->IsParsed(this)) {
        SdkLog::Print(g_pProtocolLog, 5, "[Performance Check] re-parse cap string.\n");
        // A string that could not be parsed once is not read again for every question.
        if (g_pCapstring->MarkParseAttempted(this) && CCapstring::IsCacheValid())
            return FALSE;
        // The parse result is not checked; the tables are searched as they stand afterwards.
        g_pCapstring->ParseCapabilities(this);
        SdkLog::Print(g_pProtocolLog, 5, "[Performance Check] re-parse cap string done.\n");
    }
    // Code 0 is answered from the flag the last parse set, not by searching the tables.
    if (code == 0)
        return g_pCapstring->IsZeroCodeListed(this);
    // The table of codes without a value list is searched first, then the discrete table; a match
    // in either gives TRUE.
    const int continuous = g_pCapstring->getContinuosArraySize(this);
    SdkLog::Print(g_pProtocolLog, 5, "[CapsIsCapSupported] getContinuosArraySize: %d\n", continuous);
    for (int i = 0; i < continuous; ++i)
        if (g_pCapstring->GetContinuousEntry(this, i).code == code)
            return TRUE;
    const int discrete = g_pCapstring->getDiscreteArraySize(this);
    SdkLog::Print(g_pProtocolLog, 5, "[CapsIsCapSupported] getDiscreteArraySize: %d\n", discrete);
    for (int i = 0; i < discrete; ++i)
        if (g_pCapstring->GetDiscreteEntry(this, i).code == code)
            return TRUE;
    return FALSE;
}

BOOL CDisplay::ParseCapString()
{
    return g_pCapstring && g_pCapstring->ParseCapabilities(this);
}

BOOL CDisplay::GetDiscreteCapValues(int code, int* values, int size)
{
    if (!values || !parseIfNeeded())
        return FALSE;
    const int count = g_pCapstring->getDiscreteArraySize(this);
    // The first entry with the code wins.
    for (int i = 0; i < count; ++i) {
        const sCapEntry entry = g_pCapstring->GetDiscreteEntry(this, i);
        if (entry.code != code)
            continue;
        // The whole list or nothing: a part of it would read as a shorter list.
        if (size < kValueListBytes)
            return FALSE;
        // Here `size` counts bytes, so a 100-byte buffer fails and a 128-byte one gets the whole
        // list.
        std::memcpy(values, entry.values, kValueListBytes);
        return TRUE;
    }
    return FALSE;
}

BOOL CDisplay::GetDiscreteCapByIndex(int index, int* code, int* values, int size)
{
    if (!code || !values || !parseIfNeeded())
        return FALSE;
    // The code is written before the size check, so a too-small buffer still gets the code while
    // the call returns FALSE.
    const sCapEntry entry = g_pCapstring->GetDiscreteEntry(this, index);
    *code = entry.code;
    if (size < kValueListBytes)
        return FALSE;
    std::memcpy(values, entry.values, kValueListBytes);
    return TRUE;
}

int CDisplay::GetContinuousCapByIndex(int index, int* code)
{
    if (!code || !parseIfNeeded())
        return 0;
    *code = g_pCapstring->GetContinuousEntry(this, index).code;
    return 1;
}

int CDisplay::GetDiscreteCapCount()
{
    // 0 stands both for a failed parse and for an empty table.
    return parseIfNeeded() ? g_pCapstring->getDiscreteArraySize(this) : 0;
}

int CDisplay::GetContinuousCapCount()
{
    return parseIfNeeded() ? g_pCapstring->getContinuosArraySize(this) : 0;
}

BOOL CDisplay::SaveCapStringToRegistry(const char* subKey, int subKeyLength, const char* valueName)
{
    // Only a string read whole is stored: a failed read stores nothing and reads nothing more.
    if (!g_pCapstring || !subKey || !g_pCapstring->IsFetched(this))
        return FALSE;
    int length = g_pCapstring->GetCapsLength(this);
    if (length <= 0)
        return FALSE;
    // The buffer is sized from the cached length; GetCapString may then rewrite `length`.
    std::vector<char> text(length, 0);
    if (!GetCapString(text.data(), &length))
        return FALSE;
    // A positive length bounds the key name; otherwise the whole NUL-terminated string is used.
    const std::string keyName(subKey, subKeyLength > 0 ? strnlen(subKey, subKeyLength) : std::strlen(subKey));
    ScopedRegKey key;
    if (key.Create(HKEY_CURRENT_USER, keyName.c_str(), KEY_WRITE) != ERROR_SUCCESS)
        return FALSE;
    // Measured before the last byte is zeroed: a text filling all ten bytes of a buffer gives 11,
    // is capped at 10, and its last character becomes the NUL.
    const DWORD bytes = static_cast<DWORD>(strnlen(text.data(), text.size()) + 1);
    text.back() = 0;
    // A null value name writes the key's default value.
    return RegSetValueExA(key.get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                          std::min<DWORD>(bytes, static_cast<DWORD>(text.size()))) == ERROR_SUCCESS;
}

BOOL CDisplay::LoadCapStringFromRegistry(HKEY key, const char* valueName)
{
    if (!g_pCapstring || !key)
        return FALSE;
    std::string text;
    if (ReadRegistryText(key, valueName, text) != ERROR_SUCCESS || text.empty())
        return FALSE;
    // The length passed includes the terminator.
    return g_pCapstring->setCapsToCache(this, text.c_str(), static_cast<int>(text.size() + 1));
}

BOOL CDisplay::GetCapStringVista(char* buffer, int* length)
{
    if (!m_driver || !buffer)
        return FALSE;
    // The driver is told the buffer holds 1024 bytes whatever the caller passed.
    if (!m_driver->VistaGetCapabilities(this, buffer, kVistaCapabilitiesCapacity))
        return FALSE;
    // The length is optional and counts no terminator.
    if (length)
        *length = static_cast<int>(std::strlen(buffer));
    return TRUE;
}
