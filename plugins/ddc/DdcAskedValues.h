#pragma once
// The value last asked for of each display and code, when the person's write of it reached the
// monitor, and what the monitor may still answer while it has not taken it: the value it held
// before the first write of the series, and every value this program sent since the last read
// that agreed. A monitor may acknowledge a write and ignore it (one that comes too soon after the
// one before), and a slow or fading panel answers its value from before for a while after a write
// it took: a read of one of those values means the last write has not landed, so it is sent once
// more and not shown until kOldAnswerBoundMs after the person's write. A backlight that glides
// answers the values on its way for a while: a value between those, read meanwhile, is not shown
// either, and the monitor is read again; so is a value of a drag that it passes on its way to the
// last, which is sent once more only when two reads in a row find the monitor standing on it. Any
// other value was set at the monitor's own menu: it is shown at once and never overwritten; so is
// one on the way that two reads in a row agree on. Any thread.
#include <MapLock.h>

#include <windows.h>

#include <map>
#include <optional>
#include <set>
#include <utility>

namespace VMK {

class DdcAskedValues {
public:
    // How long after the person's write reached the monitor a read of a value from before it may
    // be the panel's lag rather than its value: slow and fading panels answer their old value for
    // one to three seconds after a write, longer while writes keep coming. A write sent once more
    // does not lengthen it, or a monitor that ignores the write keeps a value it does not hold on
    // the page for longer still.
    static constexpr ULONGLONG kOldAnswerBoundMs = 5000;
    // How far apart two reads that find one value on the way must be to say that the monitor
    // stands there: a backlight that glides slowly answers one value for a moment too.
    static constexpr ULONGLONG kStandingApartMs = 300;

    // `value` was written under the cache's sequence number `sequence`; `before` is what the
    // cache held then, nothing when it held nothing. `sentAgain`: it is the asked value sent once
    // more, which is not sent again.
    void asked(int display, int code, int value, int sequence, std::optional<int> before, bool sentAgain = false);
    // The monitor took a write of `value` at `nowTick`.
    void sent(int display, int code, int value, ULONGLONG nowTick);
    // A read numbered `sequence` returned `value`, and it is taken for the monitor's value.
    void read(int display, int code, int value, int sequence);
    // A read-back numbered `sequence` found `value`: true, with the value last asked for in
    // `asked`, when that value is to be sent once more: the read found a value from before it,
    // no read since its write agreed or told the monitor's own value, and it was not sent again
    // already.
    bool sendOnceMore(int display, int code, int value, int sequence, int& asked) const;
    // Whether a read numbered `sequence` that found `value` at `nowTick` is a value from before
    // the write last asked for while the monitor may still answer one: the person's write reached
    // the monitor less than kOldAnswerBoundMs ago and no read since agreed. Then `believedFrom` is
    // the tick from which such a read is the monitor's value.
    bool contradictsFreshWrite(int display, int code, int value, int sequence, ULONGLONG nowTick,
                               ULONGLONG& believedFrom) const;
    // Whether a read numbered `sequence` that found `value` at `nowTick` is the monitor on its way
    // to the value last asked for: strictly between the value from before the series and those
    // sent since, while the monitor may still be under way (the person's write reached it less
    // than kOldAnswerBoundMs ago and no read since agreed). The value is noted: the next read that
    // finds it again, kStandingApartMs or more later, says that the monitor stopped there, at its
    // own menu, and is not on its way.
    bool onItsWay(int display, int code, int value, int sequence, ULONGLONG nowTick);
    // Whether a read-back numbered `sequence` that found `value` at `nowTick` may have caught the
    // monitor passing a value this program sent earlier in the series, on its way to the last:
    // one strictly between the value from before and the last asked for, while the monitor may
    // still be under way. It is to be read back again: found there once more, kStandingApartMs or
    // more later, the monitor stands on it, and the last value is sent once more.
    bool passingSentValue(int display, int code, int value, int sequence, ULONGLONG nowTick);

private:
    struct Asked {
        int value = 0;
        int sequence = 0;        // the write's
        bool settled = false;    // a read since the write agreed, or told the monitor's own value
        bool sentAgain = false;
        ULONGLONG sentTick = 0;  // when the monitor took the person's write; 0 while it has not
        std::optional<int> before; // what the monitor held before the series' first write
        std::set<int> sentSince;   // the values written since the last read that agreed
        std::optional<int> wayRead; // the last read taken for the monitor on its way
        ULONGLONG wayTick = 0;      // and when it came
    };

    // Whether the monitor answering `value` may not have taken the last write yet. A series
    // begun before the code was ever read cannot tell the monitor's own value from its old one.
    static bool fromBefore(const Asked& entry, int value);
    // Whether the monitor may still answer an old value or one on its way for a read numbered
    // `sequence` at `nowTick`: the person's write reached it less than kOldAnswerBoundMs ago, no
    // read since agreed, and the read was asked for after the write.
    static bool underWay(const Asked& entry, int sequence, ULONGLONG nowTick);
    // Whether `value` lies strictly between the value from before the series and the farthest
    // value sent since, in either direction: where a monitor gliding from one to the other passes.
    static bool withinTheWay(const Asked& entry, int value);
    // Notes a read that found the monitor at `value` on its way; true when the read noted before
    // found it there too, kStandingApartMs or more earlier: it stands there.
    static bool standsAt(Asked& entry, int value, ULONGLONG nowTick);

    mutable MapLock lock_;
    std::map<std::pair<int, int>, Asked> asked_; // (display, code) -> the value last asked for
};

} // namespace VMK
