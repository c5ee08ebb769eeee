#pragma once
// What a simulated monitor's DDC/CI side is made of: its VCP table, capabilities string, the
// delays it needs and how it behaves where monitors differ. Read from the <ddcci> element of a
// monitor in the machine description (docs/machine-description.md).
#include "sim/ddcci/VcpFeature.h"

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// The minimum time the monitor needs after each request before it answers (reads) or takes
// the next request (writes). The defaults are the standard's.
struct DdcCiTiming {
    uint32_t getVcpMs = 40;
    uint32_t setVcpMs = 50;
    uint32_t saveSettingsMs = 200;
    uint32_t capabilitiesMs = 50;
    uint32_t tableReadMs = 50;
};

// A while in which the monitor sleeps (power saving, or switched off at its button while its
// EDID still reads): its DDC/CI side acknowledges nothing. Times count from the machine's start.
struct DdcCiAsleep {
    uint64_t fromMs = 0;
    // How long it sleeps; none: until the machine stops.
    std::optional<uint64_t> forMs;

    bool covers(uint64_t sinceStartMs) const noexcept
    {
        return sinceStartMs >= fromMs && (!forMs || sinceStartMs - fromMs < *forMs);
    }
};

struct DdcCiDescription {
    // The most capabilities text one reply may carry.
    static constexpr size_t kMaxSegmentBytes = 32;

    // What a host that reads before the reply is ready gets.
    enum class EarlyRead { NoReply, NullMessage };
    // How the monitor answers Get VCP for a code it does not have: a reply whose result says so,
    // the null message, or nothing at all (the read is not acknowledged).
    enum class UnsupportedCode { ResultCode, NullMessage, NoReply };
    // What the monitor sends when the host asks past the end of its capabilities string: the
    // standard's empty segment, or the null message as some monitors do.
    enum class CapabilitiesEnd { EmptySegment, NullMessage };
    // How the monitor is busy after a write that takes it a while (busy-ms): it acknowledges
    // nothing, or it takes every message and answers the null message ("busy, ask again later"),
    // ignoring what the message asked.
    enum class Busy { NoReply, NullMessage };

    std::map<uint8_t, VcpFeature> features;
    // Sent byte for byte as the Capabilities Reply, so real monitors' strings can be used.
    std::string capabilities;
    CapabilitiesEnd capabilitiesEnd = CapabilitiesEnd::EmptySegment;
    DdcCiTiming timing;
    EarlyRead earlyRead = EarlyRead::NoReply;
    UnsupportedCode unsupportedCode = UnsupportedCode::ResultCode;
    Busy busy = Busy::NoReply;
    // The code the monitor's colour-mode button steps through.
    uint8_t colourModeCode = 0x14;
    // A monitor with a poor connection: every n-th reply it sends arrives with a wrong
    // checksum, the first, the (n+1)-th and so on (0: none).
    uint32_t corruptEvery = 0;
    // A monitor that mixes up its replies: every n-th request that has a reply (the n-th, the
    // 2n-th, ...) is answered with the reply to the request before it (0: never).
    uint32_t staleEvery = 0;
    // A monitor that takes a write only once it is done with the one before: a Set VCP that comes
    // within this many milliseconds of the previous one is acknowledged and then ignored (0: a
    // write too soon is not acknowledged, as the standard has it).
    uint32_t dropWritesWithinMs = 0;
    // A slow or fading panel: for this many milliseconds after a Set VCP it takes, a Get VCP of
    // that code answers the value from before the write; a write meanwhile keeps that value and
    // starts the time again (0: it answers what it holds).
    uint32_t oldValueAfterWriteMs = 0;
    // A panel that moves to a value it takes over this many milliseconds (a backlight that
    // glides): meanwhile a Get VCP of that continuous code answers the value on its way, on a
    // straight line from where it stood to the new one (0: it answers the new value at once).
    uint32_t rampAfterWriteMs = 0;
    // How many bytes of capabilities text each reply carries (some monitors send fewer than 32).
    size_t segmentBytes = kMaxSegmentBytes;
    // When the monitor sleeps.
    std::vector<DdcCiAsleep> asleep;

    // Reads a <ddcci> element. Throws std::runtime_error naming what is malformed.
    static DdcCiDescription parse(pugi::xml_node ddcci);
};

} // namespace sim
