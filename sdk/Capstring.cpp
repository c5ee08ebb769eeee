// The capabilities reader's record operations: the display's cached text, its flags and its
// parsed tables in the shared display cache.
#include "Capstring.h"

#include "CapabilitiesText.h"
#include "Caching.h"
#include "SdkDebugLog.h"
#include "SdkLog.h"

#include <algorithm>
#include <cstring>

CCapstring* g_pCapstring = nullptr;

namespace {

// Copies what fits of a text into a record's field, always terminated.
template <size_t N>
void storeField(char (&field)[N], const std::string& text)
{
    // N - 1 leaves room for the terminator, and the memset zeroes everything after the kept bytes,
    // so a shorter text leaves nothing of a longer earlier one; for N = 8 and "abcdefghij", seven
    // bytes are kept and bytes 7 onward are zero.
    const size_t kept = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), kept);
    std::memset(field + kept, 0, N - kept);
}

// An absent keyword with a default writes the default; with a null default the field is left as it
// stands.
template <size_t N>
void storeKeyword(char (&field)[N], const std::optional<std::string>& text, const char* absent)
{
    if (text)
        storeField(field, *text);
    else if (absent)
        storeField(field, absent);
}

// The leading entries with a code other than 0.
int leadingEntries(const sCapEntry* table)
{
    // Counting stops at the first code 0 or at kCapTableEntries, so a table with no zero entry
    // still ends; codes 10, 12, 0, 14 give 2.
    int count = 0;
    while (count < kCapTableEntries && table[count].code != 0)
        ++count;
    return count;
}

} // namespace

bool CCapstring::IsCacheValid()
{
    // Only the low byte of cacheValid counts, and a missing cache object or section reads as not
    // valid.
    return g_pCaching && g_pCaching->Section() && (g_pCaching->Section()->cacheValid & 0xFF) != 0;
}

sDisplayCacheEntry* CCapstring::recordOf(VMKSDK::IDisplay* display)
{
    if (!display || !g_pCaching || !g_pCaching->Section())
        return nullptr;
    const int index = display->GetDisplayIndex();
    // An index outside the records gives null, which every caller treats as a display without a
    // record.
    if (index < 0 || index >= kDisplayCacheRecords)
        return nullptr;
    return &g_pCaching->Section()->records[index];
}

bool CCapstring::cachedText(VMKSDK::IDisplay* display, std::string& text) const
{
    const sDisplayCacheEntry* record = recordOf(display);
    if (!record || !record->capsFetched)
        return false;
    // The length is bounded by the field, so a record whose field lacks its terminator is read no
    // further than kRecordTextLimit characters.
    const std::string kept(record->capsText, strnlen(record->capsText, kRecordTextLimit));
    // capsLength counts the terminator: a 1500-character text was stored as 1501, gives 1500 here,
    // exceeds 1023 and must be taken from m_longTexts.
    const int length = record->capsLength - 1;
    if (length <= kRecordTextLimit) {
        text = kept;
        return true;
    }
    // A long text is whole only in the reader that fetched it; a copy left from another
    // monitor or another enumeration does not match the record.
    const std::string& whole = m_longTexts[display->GetDisplayIndex()];
    // The kept copy must have exactly the recorded length and begin with the record's characters;
    // otherwise the text counts as not fetched and callers read the monitor again.
    if (static_cast<int>(whole.size()) != length || whole.compare(0, kept.size(), kept) != 0)
        return false;
    text = whole;
    return true;
}

void CCapstring::keepText(VMKSDK::IDisplay* display, std::string text)
{
    sDisplayCacheEntry* record = recordOf(display);
    if (!record)
        return;
    storeField(record->capsText, text);
    // Stored with the terminator, matching the minus one in cachedText.
    record->capsLength = static_cast<std::int32_t>(text.size() + 1);
    record->capsFetched = 1;
    std::string& whole = m_longTexts[display->GetDisplayIndex()];
    // A short text clears any long copy for this index, so an earlier monitor's long text cannot
    // match this record later.
    if (static_cast<int>(text.size()) > kRecordTextLimit)
        whole = std::move(text);
    else
        whole.clear();
}

bool CCapstring::setCapsToCache(VMKSDK::IDisplay* display, const char* text, int length)
{
    Lock();
    // Releases the lock on every return below.
    CAutoUnlock unlock(this);
    if (!text || length < 0 || !recordOf(display))
        return false;
    // The text stops at its first null byte or after length bytes, whichever comes first.
    const std::string kept(text, strnlen(text, static_cast<size_t>(length)));
    SdkLog::Print(g_pProtocolLog, 5, "CCapstring::setCapsToCache(), get cap string from registry for monitor %d\n",
                  display->GetDisplayIndex());
    DebugLog("%s\n", kept.c_str());
    keepText(display, kept);
    return true;
}

int CCapstring::GetCapsLength(VMKSDK::IDisplay* display)
{
    Lock();
    CAutoUnlock unlock(this);
    std::string text;
    if (cachedText(display, text))
        return static_cast<int>(text.size() + 1);
    // A recorded failure keeps GetCapsLength from asking the monitor again.
    if (!recordOf(display) || FetchFailed(display))
        return 0;
    // Fetched texts are at most kMaxTextLength long, so this buffer is always larger than the text
    // and getCaps never refuses it for size.
    std::vector<char> buffer(kMaxTextLength + 1, 0);
    int size = static_cast<int>(buffer.size());
    // The length is taken from the record that getCaps filled, not from size.
    if (!getCaps(display, buffer.data(), &size) || !cachedText(display, text))
        return 0;
    return static_cast<int>(text.size() + 1);
}

bool CCapstring::ParseCapabilities(VMKSDK::IDisplay* display)
{
    Lock();
    CAutoUnlock unlock(this);
    sDisplayCacheEntry* record = recordOf(display);
    if (!record)
        return false;
    std::string text;
    if (!cachedText(display, text)) {
        if (record->capsFailedFetches >= kFetchLimit)
            return false;
        // The count rises before the read and is not lowered when it succeeds, so it counts
        // attempts rather than failures.
        ++record->capsFailedFetches;
        // One read: each segment has its own tries, and a failed read is not repeated.
        std::vector<char> buffer(kMaxTextLength + 1, 0);
        int size = static_cast<int>(buffer.size());
        if (!getCaps(display, buffer.data(), &size))
            return false;
        text.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
    }

    const CapabilitiesText parsed = ReadCapabilitiesText(text);
    if (parsed.missingOpenBrackets)
        SdkLog::Print(g_pProtocolLog, 0, "In the capability string there are one or more missing open braces\n");
    storeKeyword(record->capsProtocol, parsed.protocol, nullptr);
    storeKeyword(record->capsModel, parsed.model, nullptr);
    storeKeyword(record->capsType, parsed.type, nullptr);
    // These three fields get "n/a" when the keyword is missing; the other four are left as they
    // were.
    storeKeyword(record->capsMccsVersion, parsed.mccsVersion, "n/a");
    storeKeyword(record->capsMpuVersion, parsed.mpuVersion, "n/a");
    storeKeyword(record->capsAssetEeprom, parsed.assetEeprom, "n/a");
    storeKeyword(record->capsWindowsCertification, parsed.windowsCertification, nullptr);
    // A shorter string than the last must not leave the last one's entries behind.
    std::memset(record->discreteTable, 0, sizeof record->discreteTable);
    std::memset(record->continuousTable, 0, sizeof record->continuousTable);
    // At most kCapTableEntries entries are copied; the zeroed rest marks where each table ends for
    // leadingEntries.
    std::copy_n(parsed.discrete.begin(), std::min<size_t>(parsed.discrete.size(), kCapTableEntries),
                record->discreteTable);
    std::copy_n(parsed.continuous.begin(), std::min<size_t>(parsed.continuous.size(), kCapTableEntries),
                record->continuousTable);
    record->capsZeroCodeListed = parsed.zeroCodeListed ? 1 : 0;
    // The parsed flag is set only after the texts and tables are in place.
    record->capsParsed = 1;
    return true;
}

bool CCapstring::FetchFailed(VMKSDK::IDisplay* display) const
{
    const sDisplayCacheEntry* record = recordOf(display);
    return record && record->capsFailedFetches >= kFetchLimit;
}

void CCapstring::NoteFetchFailed(VMKSDK::IDisplay* display)
{
    Lock();
    CAutoUnlock unlock(this);
    if (sDisplayCacheEntry* record = recordOf(display))
        record->capsFailedFetches = kFetchLimit;
}

// The member pointer lets one locked body set either flag.
bool CCapstring::setValidRecordFlag(VMKSDK::IDisplay* display, std::uint8_t sDisplayCacheEntry::*flag,
                                    std::uint8_t value)
{
    Lock();
    CAutoUnlock unlock(this);
    sDisplayCacheEntry* record = recordOf(display);
    // Neither flag is changed while the cache holds no completed enumeration.
    if (!record || !IsCacheValid())
        return false;
    record->*flag = value;
    return true;
}

bool CCapstring::ResetParsedFlag(VMKSDK::IDisplay* display)
{
    return setValidRecordFlag(display, &sDisplayCacheEntry::capsParsed, 0);
}

bool CCapstring::SetFetchedFlag(VMKSDK::IDisplay* display)
{
    return setValidRecordFlag(display, &sDisplayCacheEntry::capsFetched, 1);
}

bool CCapstring::IsParsed(VMKSDK::IDisplay* display) const
{
    const sDisplayCacheEntry* record = recordOf(display);
    return record && IsCacheValid() && record->capsParsed;
}

bool CCapstring::IsFetched(VMKSDK::IDisplay* display) const
{
    const sDisplayCacheEntry* record = recordOf(display);
    return record && IsCacheValid() && record->capsFetched;
}

bool CCapstring::IsZeroCodeListed(VMKSDK::IDisplay* display) const
{
    const sDisplayCacheEntry* record = recordOf(display);
    return record && IsCacheValid() && record->capsZeroCodeListed;
}

bool CCapstring::MarkParseAttempted(VMKSDK::IDisplay* display)
{
    Lock();
    CAutoUnlock unlock(this);
    sDisplayCacheEntry* record = recordOf(display);
    if (!record)
        return false;
    // Test and set under the lock: the first caller gets false, every later caller true.
    const bool attempted = record->capsParseAttempted != 0;
    record->capsParseAttempted = 1;
    return attempted;
}

sCapEntry CCapstring::GetDiscreteEntry(VMKSDK::IDisplay* display, int index) const
{
    const sDisplayCacheEntry* record = recordOf(display);
    // A missing record, an invalid cache or an index outside the table gives a zero entry rather
    // than reading past the table.
    if (!record || !IsCacheValid() || index < 0 || index >= kCapTableEntries)
        return {};
    return record->discreteTable[index];
}

sCapEntry CCapstring::GetContinuousEntry(VMKSDK::IDisplay* display, int index) const
{
    const sDisplayCacheEntry* record = recordOf(display);
    if (!record || !IsCacheValid() || index < 0 || index >= kCapTableEntries)
        return {};
    return record->continuousTable[index];
}

int CCapstring::getDiscreteArraySize(VMKSDK::IDisplay* display) const
{
    const sDisplayCacheEntry* record = recordOf(display);
    // Only the entries before the first code 0 count, so a table cleared by a parse reads as
    // empty.
    return record && IsCacheValid() ? leadingEntries(record->discreteTable) : 0;
}

int CCapstring::getContinuosArraySize(VMKSDK::IDisplay* display) const
{
    const sDisplayCacheEntry* record = recordOf(display);
    return record && IsCacheValid() ? leadingEntries(record->continuousTable) : 0;
}
