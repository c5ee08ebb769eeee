#pragma once
// Faults a test can switch on in a simulated monitor's DDC/CI side, to see that the host copes
// with what real monitors do. The counted faults apply to the next replies the monitor gives
// (kAlways: to every reply until switched off).
#include <cstddef>
#include <optional>

namespace sim {

struct DdcCiFaults {
    static constexpr int kAlways = -1;

    int badChecksum = 0;       // the reply's checksum byte is wrong
    int nullReplies = 0;       // a null message comes instead of the reply
    int noReply = 0;           // the monitor does not acknowledge the read
    int wrongEcho = 0;         // the reply names another VCP code (or capabilities offset)
    int oversizedLength = 0;   // the reply's length byte claims more than the frame holds
    // Capabilities segments never end: past the string's end the monitor starts it again.
    bool endlessCapabilities = false;
    // The monitor never answers a capabilities request (the read after it is not acknowledged),
    // while its VCP values read fine.
    bool capabilitiesUnanswered = false;
    // The monitor ends its capabilities string after this many bytes.
    std::optional<size_t> capabilitiesTruncatedAt;
};

} // namespace sim
