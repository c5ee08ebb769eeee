/*
 * Keeps display -> code -> VCPInfo maps under one critical section. write() records values being
 * sent, update() records values read, markUnknown() records out-of-range replies, and restore()
 * takes back a refused write. Replacing an existing entry in write() or update() needs a sequence
 * number newer than the held one, compared modulo 2^32 by isNewer(). write, update, find and
 * restore fold the colour-preset pseudo-code into code 0x14 first, so both codes reach one entry.
 */
#include "VCPCache.h"

#include <cstdint>

namespace VMK {

namespace {

// Enters the section in the constructor and leaves it in the destructor, so every early return in
// the methods below releases the lock.
class SectionLock {
public:
    explicit SectionLock(CRITICAL_SECTION& section) : section_(section) { EnterCriticalSection(&section_); }
    ~SectionLock() { LeaveCriticalSection(&section_); }
    SectionLock(const SectionLock&) = delete;
    SectionLock& operator=(const SectionLock&) = delete;

private:
    CRITICAL_SECTION& section_;
};

constexpr int64_t kWrapAroundDistance = 0x1FFFFFFF;

// The entry of a display's code, or null; const or not as the map is. Under the cache's lock.
template <class Displays>
auto* entryIn(Displays& displays, int display, int code)
{
    const auto codes = displays.find(display);
    // The pointer type follows the map's constness, so const methods get a const VCPInfo* from the
    // same template.
    decltype(&codes->second.begin()->second) entry = nullptr;
    if (codes != displays.end()) {
        const auto found = codes->second.find(code);
        if (found != codes->second.end())
            entry = &found->second;
    }
    return entry;
}

} // namespace

VCPCache::VCPCache()
{
    InitializeCriticalSection(&lock_);
}

VCPCache::~VCPCache()
{
    DeleteCriticalSection(&lock_);
}

// Example: held 0x7FFFFFFF, candidate 0x80000000 (the counter after wrapping) gives a difference
// of 1, so it is newer. Held 0x30000000, candidate 0 gives a distance of 0x30000000, beyond the
// limit, so it is also newer. Held 5, candidate 3 is not newer.
bool VCPCache::isNewer(int candidate, int held) noexcept
{
    // The difference is taken modulo 2^32, as the counter itself wraps.
    const auto difference =
        static_cast<int32_t>(static_cast<uint32_t>(candidate) - static_cast<uint32_t>(held));
    // The distance is taken in 64 bits so that negating the lowest 32-bit difference cannot
    // overflow.
    const int64_t distance = difference < 0 ? -static_cast<int64_t>(difference) : difference;
    return difference > 0 || distance > kWrapAroundDistance;
}

void VCPCache::mapPseudoCode(int& code, int& value) noexcept
{
    if (code != kUserPresetPseudoCode)
        return;
    code = kColorPresetCode;
    // User presets 1 to 3 are the colour presets 0x0B to 0x0D.
    if (value >= 1 && value <= 3)
        value += 0x0A;
}

bool VCPCache::write(int display, int code, int value, int sequence)
{
    if (!enabled_)
        return false;
    mapPseudoCode(code, value);

    SectionLock lock(lock_);
    auto& codes = displays_[display];
    const auto found = codes.find(code);
    // A first write is taken whatever its sequence. Its flags stay 0, so lookup() reports it as
    // not read.
    if (found == codes.end()) {
        VCPInfo entry;
        entry.current = value;
        entry.sequence = sequence;
        codes.emplace(code, entry);
        return true;
    }
    VCPInfo& entry = found->second;
    if (!isNewer(sequence, entry.sequence))
        return false;
    // The sequence is raised even when the value is the same, so a read queued before this write
    // cannot undo it later.
    entry.sequence = sequence;
    if (entry.current == value)
        return false;
    entry.current = value;
    return true;
}

int VCPCache::update(int display, int code, int type, int maximum, int current, int sequence)
{
    if (!enabled_)
        return kUnchanged;
    mapPseudoCode(code, current);

    SectionLock lock(lock_);
    auto& codes = displays_[display];
    const auto found = codes.find(code);
    if (found == codes.end()) {
        // The fields follow VCPInfo's order: flags, type, maximum, current, sequence.
        codes.emplace(code, VCPInfo{VCPInfo::kReadFromMonitor, type, maximum, current, sequence});
        return kNewEntry;
    }
    VCPInfo& entry = found->second;
    if (!isNewer(sequence, entry.sequence))
        return kUnchanged;

    // The changes are compared before overwriting. The answer ranks current over maximum over
    // type, so a change in both current and type gives kCurrentChanged.
    const bool typeChanged = entry.type != type;
    const bool maximumChanged = entry.maximum != maximum;
    const bool currentChanged = entry.current != current;
    entry.type = type;
    entry.maximum = maximum;
    entry.current = current;
    entry.sequence = sequence;
    entry.flags |= VCPInfo::kReadFromMonitor;
    if (currentChanged)
        return kCurrentChanged;
    if (maximumChanged)
        return kMaximumChanged;
    if (typeChanged)
        return kTypeChanged;
    return kUnchanged;
}

bool VCPCache::markUnknown(int display, int code, int maximum)
{
    if (!enabled_)
        return false;
    SectionLock lock(lock_);
    auto& codes = displays_[display];
    const auto found = codes.find(code);
    if (found == codes.end()) {
        // A new unknown entry has no flags and sequence 0, so lookup() answers false for it.
        codes.emplace(code, VCPInfo{0, 0, maximum, VCPInfo::kUnknownValue, 0});
        return true;
    }
    VCPInfo& entry = found->second;
    // A value written and not read back since is the newer word on it.
    if ((entry.flags & VCPInfo::kReadFromMonitor) == 0 && entry.current != VCPInfo::kUnknownValue)
        return false;
    // Marking an entry that is already unknown, with the same maximum, reports no change.
    const bool changed = entry.current != VCPInfo::kUnknownValue || entry.maximum != maximum;
    // Clearing the flag makes lookup() answer false. The sequence stays, so later requests still
    // compare against the last one.
    entry.flags &= ~VCPInfo::kReadFromMonitor;
    entry.type = 0;
    entry.maximum = maximum;
    entry.current = VCPInfo::kUnknownValue;
    return changed;
}

bool VCPCache::lookup(int display, int code, int& type, int& maximum, int& current) const
{
    SectionLock lock(lock_);
    const VCPInfo* entry = entryIn(displays_, display, code);
    if (entry == nullptr)
        return false;
    type = entry->type;
    maximum = entry->maximum;
    current = entry->current;
    // The outputs are filled even for a value that was only written, but then the answer is false.
    return (entry->flags & VCPInfo::kReadFromMonitor) != 0;
}

void VCPCache::clear()
{
    SectionLock lock(lock_);
    displays_.clear();
}

void VCPCache::clearDisplay(int display)
{
    SectionLock lock(lock_);
    displays_.erase(display);
}

bool VCPCache::find(int display, int code, VCPInfo& entry) const
{
    // Only the code matters here, so the value passed to the mapping is a placeholder.
    int value = 0;
    mapPseudoCode(code, value);
    SectionLock lock(lock_);
    const VCPInfo* found = entryIn(displays_, display, code);
    if (found == nullptr)
        return false;
    entry = *found;
    return true;
}

bool VCPCache::restore(int display, int code, int sequence, const VCPInfo* truth)
{
    int value = 0;
    mapPseudoCode(code, value);
    SectionLock lock(lock_);
    VCPInfo* found = entryIn(displays_, display, code);
    // Equality, not isNewer(): any request after the write has changed the sequence, and its value
    // is left as it is.
    if (found == nullptr || found->sequence != sequence)
        return false;
    // The refused value is kept to tell whether the entry ends up different. Example: refused 50,
    // truth 40 gives true; truth 50 gives false.
    const int written = found->current;
    if (truth == nullptr) {
        // The display's map exists, since entryIn found the entry, so operator[] adds nothing.
        displays_[display].erase(code);
        return true;
    }
    *found = *truth;
    found->sequence = sequence;
    return found->current != written;
}

} // namespace VMK
