#pragma once
// The value last asked for of each display and code, when it last reached the monitor, and
// whether a read since that write has returned it. A monitor may acknowledge a write and ignore
// it (one that comes too soon after the one before), so a read-back that finds another value
// sends the asked one once more, unless a read has returned it since the write: then the monitor
// took it, and a different value read later came from the monitor's own menu, which stays. A
// slow or fading panel answers its value from before for a while after a write it took, so a
// read that contradicts a write just sent is not taken for the monitor's value until
// kOldAnswerBoundMs after that write. Any thread.
#include <MapLock.h>

#include <windows.h>

#include <map>
#include <utility>

namespace VMK {

class DdcAskedValues {
public:
    // How long after a write reached the monitor a read that contradicts it may be the panel's
    // lag rather than its value: slow and fading panels answer their old value for one to three
    // seconds after a write, longer while writes keep coming.
    static constexpr ULONGLONG kOldAnswerBoundMs = 5000;

    // `value` was written under the cache's sequence number `sequence`. `sentAgain`: it is the
    // asked value sent once more, which is not sent again.
    void asked(int display, int code, int value, int sequence, bool sentAgain = false);
    // The monitor took a write of `value` at `nowTick`.
    void sent(int display, int code, int value, ULONGLONG nowTick);
    // A read numbered `sequence` returned `value`.
    void read(int display, int code, int value, int sequence);
    // A read-back numbered `sequence` found `value`: true, with the value last asked for in
    // `asked`, when that value is to be sent once more: no read since its write returned it, and
    // it was not sent again already.
    bool sendOnceMore(int display, int code, int value, int sequence, int& asked) const;
    // Whether a read numbered `sequence` that found `value` at `nowTick` contradicts the write
    // last asked for while the monitor may still answer its value from before it: the write
    // reached the monitor less than kOldAnswerBoundMs ago and no read since returned it. Then
    // `believedFrom` is the tick from which such a read is the monitor's value.
    bool contradictsFreshWrite(int display, int code, int value, int sequence, ULONGLONG nowTick,
                               ULONGLONG& believedFrom) const;

private:
    struct Asked {
        int value = 0;
        int sequence = 0;      // the write's
        bool returned = false; // a read since the write returned the value
        bool sentAgain = false;
        ULONGLONG sentTick = 0; // when the monitor last took it; 0 while it has not
    };

    mutable MapLock lock_;
    std::map<std::pair<int, int>, Asked> asked_; // (display, code) -> the value last asked for
};

} // namespace VMK
