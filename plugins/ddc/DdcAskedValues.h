#pragma once
// The value last asked for of each display and code, and whether a read since that write has
// returned it. A monitor may acknowledge a write and ignore it (one that comes too soon after the
// one before), so a read-back that finds another value sends the asked one once more, unless a
// read has returned it since the write: then the monitor took it, and a different value read
// later came from the monitor's own menu, which stays. Any thread.
#include <MapLock.h>

#include <map>
#include <utility>

namespace VMK {

class DdcAskedValues {
public:
    // `value` was written under the cache's sequence number `sequence`. `sentAgain`: it is the
    // asked value sent once more, which is not sent again.
    void asked(int display, int code, int value, int sequence, bool sentAgain = false);
    // A read numbered `sequence` returned `value`.
    void read(int display, int code, int value, int sequence);
    // A read-back numbered `sequence` found `value`: true, with the value last asked for in
    // `asked`, when that value is to be sent once more: no read since its write returned it, and
    // it was not sent again already.
    bool sendOnceMore(int display, int code, int value, int sequence, int& asked) const;

private:
    struct Asked {
        int value = 0;
        int sequence = 0;      // the write's
        bool returned = false; // a read since the write returned the value
        bool sentAgain = false;
    };

    mutable MapLock lock_;
    std::map<std::pair<int, int>, Asked> asked_; // (display, code) -> the value last asked for
};

} // namespace VMK
