#pragma once
// One VCP feature (MCCS) of a simulated monitor: what the monitor answers for its code and how
// it takes a write.
#include <cstdint>
#include <vector>

namespace sim {

struct VcpFeature {
    enum class Kind {
        Continuous,     // any value from 0 to the maximum (brightness, contrast, gains)
        NonContinuous,  // one of a list of values (input source, colour preset, orientation)
        Table,          // a block of bytes read with Table Read
    };

    uint8_t code = 0;
    Kind kind = Kind::Continuous;
    uint16_t maximum = 0;
    uint16_t current = 0;
    // Non-continuous: the values a write may choose; empty accepts any value up to the maximum.
    std::vector<uint16_t> allowed;
    // The host cannot change it (the VCP version, the orientation the monitor senses).
    bool readOnly = false;
    // Replies carry the momentary type and a write triggers an action instead of storing a
    // value (restore factory defaults, auto setup).
    bool momentary = false;
    // How long a write keeps the monitor from answering at all (a reset, an input switch).
    uint32_t busyMs = 0;
    // Table features: their bytes.
    std::vector<uint8_t> table;

    // Whether a host write of this value is one the monitor takes.
    bool accepts(uint16_t value) const;
};

} // namespace sim
