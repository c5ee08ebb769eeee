#pragma once
// The DDC/CI plug-in's memory of the last known value of every VCP code of every display.
// Values carry the sequence number of the request that produced them, and only a newer request
// may replace a value: a read queued before a write cannot undo the write when it finishes later.
#include "VCPInfo.h"

#include <windows.h>

#include <atomic>
#include <map>

namespace VMK {

class VCPCache {
public:
    // Answers of update().
    static constexpr int kUnchanged = 0;
    static constexpr int kCurrentChanged = 1;
    static constexpr int kTypeChanged = 2;
    static constexpr int kMaximumChanged = 4;
    static constexpr int kNewEntry = 15;

    // Stands for "select colour preset" with the user presets numbered 1 to 3.
    static constexpr int kUserPresetPseudoCode = 0xF81;
    static constexpr int kColorPresetCode = 0x14;

    VCPCache();
    ~VCPCache();
    VCPCache(const VCPCache&) = delete;
    VCPCache& operator=(const VCPCache&) = delete;

    // A value the system is about to write. True when the cache changed.
    bool write(int display, int code, int value, int sequence);
    // A value read from the monitor. kNewEntry for a first value, else kCurrentChanged,
    // kMaximumChanged or kTypeChanged for the most telling change, kUnchanged for none.
    int update(int display, int code, int type, int maximum, int current, int sequence);
    // The monitor answered a read with a value above the maximum it sent: the value is unknown
    // (VCPInfo::kUnknownValue, not read) and a control of it goes up to `maximum`. A value written
    // and not read back since stays. True when the entry changed.
    bool markUnknown(int display, int code, int maximum);
    // Fills the outputs when the code has an entry (else leaves them alone); true only when the
    // value has been read from the monitor.
    bool lookup(int display, int code, int& type, int& maximum, int& current) const;
    // Forgets every value; the enabled flag stays as it is.
    void clear();
    // Forgets the values of one display.
    void clearDisplay(int display);
    // Copies the entry of a code, read or only written; false when it has none.
    bool find(int display, int code, VCPInfo& entry) const;
    // Takes back a value written with `sequence` that the monitor refused: the entry takes
    // `truth` (its sequence number stays the write's), or goes when `truth` is null. Nothing
    // when a newer request has replaced the value since. True when the entry now holds another
    // current value than the refused one, or went.
    bool restore(int display, int code, int sequence, const VCPInfo* truth);

    // A disabled cache ignores write() and update(); lookup() still answers.
    void setEnabled(bool enabled) noexcept { enabled_ = enabled; }
    bool isEnabled() const noexcept { return enabled_; }

    // Whether `candidate` was taken after `held`. The counter wraps, so a difference beyond
    // 0x1FFFFFFF either way is a wrap-around and counts as newer. Equal numbers are not newer.
    static bool isNewer(int candidate, int held) noexcept;

private:
    // The colour-preset pseudo-code stored as what it stands for.
    static void mapPseudoCode(int& code, int& value) noexcept;

    // Display id -> VCP code -> value.
    std::map<int, std::map<int, VCPInfo>> displays_;
    // Guards displays_.
    mutable CRITICAL_SECTION lock_;
    // False while the plug-in has no displays to talk to.
    std::atomic<bool> enabled_{true};
};

} // namespace VMK
