#pragma once
// The record of one VCP read, as read jobs hand it to their callbacks and waiters.

namespace VMK {

struct DdcReadResult {
    int display = 0;
    int code = 0;
    // The three values of the Get VCP Feature reply; zeros when the monitor did not answer.
    int type = 0;
    int maximum = 0;
    int current = 0;
    // The monitor answered: only then are the values news.
    bool answered = false;
};

} // namespace VMK
