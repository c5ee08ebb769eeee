#pragma once

namespace VMK {

// What the cache knows of one VCP code of one display.
struct VCPInfo {
    // Bit kReadFromMonitor: the value was read from the monitor (otherwise only written by us).
    int flags = 0;
    // VCP type as the back end reported it.
    int type = 0;
    // Maximum value the monitor reported.
    int maximum = 0;
    // Last known current value.
    int current = 0;
    // Sequence number of the request that produced this value.
    int sequence = 0;

    static constexpr int kReadFromMonitor = 2;
};

} // namespace VMK
