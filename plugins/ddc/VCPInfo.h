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
    // The current value of a code whose monitor answered with a value it cannot have; no reply
    // carries it, as a Get VCP reply's values are unsigned 16-bit.
    static constexpr int kUnknownValue = -1;
};

} // namespace VMK
