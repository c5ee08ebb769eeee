#pragma once
// The DDC/CI side of a simulated monitor, answering byte by byte on its I2C bus at 0x37 (0x6E
// to write, 0x6F to read). It frames and checks messages as the VESA DDC/CI standard sets out,
// keeps the MCCS VCP table, paces itself with the standard's minimum delays on the machine
// clock, and can play the user at the monitor's buttons.
#include "sim/Clock.h"
#include "sim/I2cBus.h"
#include "sim/ddcci/DdcCiDescription.h"
#include "sim/ddcci/DdcCiFaults.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace sim {

class DdcCiResponder : public I2cDevice {
public:
    // The 7-bit bus address of DDC/CI.
    static constexpr uint8_t kAddress = 0x37;

    DdcCiResponder(Clock& clock, DdcCiDescription description);

    bool receive(const std::vector<uint8_t>& bytes) override;
    std::optional<std::vector<uint8_t>> transmit(size_t length) override;

    // The monitor's current view of a feature; nothing for a code it does not have.
    std::optional<VcpFeature> feature(uint8_t code) const;
    // The values the last Save Current Settings stored, and how many saves there were.
    std::map<uint8_t, uint16_t> savedValues() const;
    int saveCount() const;
    const std::string& capabilities() const noexcept { return description_.capabilities; }

    void setFaults(const DdcCiFaults& faults);
    DdcCiFaults faults() const;

    // The user at the monitor's buttons. A change sets "new control value" (0x02) when the
    // monitor has it and queues the code for "active control" (0x52), as MCCS asks.
    // Returns false when the monitor has no such code.
    bool userSetValue(uint8_t code, uint16_t value);
    // Turns the monitor; orientation (0xAA) takes 1, 2, 3, 4 for 0, 90, 180, 270 degrees.
    bool userTurn(int degrees);
    bool userSwitchColourMode(uint16_t value);

private:
    struct Reply {
        std::vector<uint8_t> payload;  // opcode and data; empty for the null message
        uint64_t readyAtUs;
        bool acknowledged = true;      // false: the read that fetches it is not acknowledged
    };

    // All called with mutex_ held.
    void handle(const std::vector<uint8_t>& payload, uint64_t nowUs);
    void getVcp(uint8_t code, uint64_t nowUs);
    void setVcp(uint8_t code, uint16_t value, uint64_t nowUs);
    void capabilitiesSegment(uint16_t offset, uint64_t nowUs);
    void tableRead(uint8_t code, uint16_t offset, uint64_t nowUs);
    void noteUserChange(uint8_t code);
    // Counts a fault down; true when it applies to this reply.
    static bool take(int& fault);
    // Whether the monitor sleeps at this machine time.
    bool asleepAt(uint64_t nowUs) const;
    // Whether the monitor is busy at this machine time and then answers the null message.
    bool busyWithNullMessageAt(uint64_t nowUs) const;
    // Whether a well-framed Set VCP that came now is one the monitor acknowledges and ignores,
    // as it came too soon after the previous one.
    bool dropsWrite(const std::vector<uint8_t>& bytes, uint64_t nowUs);
    // The reply just made becomes the previous one, after the monitor mixed it up when its
    // stale-every habit says so.
    void mixUpReply();
    std::vector<uint8_t> frame(std::vector<uint8_t> payload);

    Clock& clock_;
    const DdcCiDescription description_;
    mutable std::mutex mutex_;
    std::map<uint8_t, VcpFeature> features_;
    std::map<uint8_t, uint16_t> saved_;
    int saveCount_ = 0;
    DdcCiFaults faults_;
    std::optional<Reply> reply_;
    // Replies sent so far, for the description's every-n-th corruption.
    uint64_t repliesSent_ = 0;
    // Requests with a reply so far, and the reply to the last of them, for its stale replies.
    uint64_t repliedRequests_ = 0;
    std::optional<std::vector<uint8_t>> previousReply_;
    // When the last Set VCP came, taken or ignored.
    std::optional<uint64_t> lastWriteUs_;
    // Until then the monitor is still working on the last request and takes no other.
    uint64_t workingUntilUs_ = 0;
    // Until then the monitor is busy (after a reset or an input switch): it answers nothing at
    // all, or only the null message, as its description says.
    uint64_t busyUntilUs_ = 0;
    // A code written a moment ago that the monitor still answers with the value from before
    // (its old-value-after-write habit), until `untilUs`.
    struct OldAnswer {
        uint16_t value;
        uint64_t untilUs;
    };
    std::map<uint8_t, OldAnswer> oldAnswers_;
    // A code written a moment ago whose value is still on its way from `from` (its ramp-after-write
    // habit), which it left at `startUs`.
    struct Ramp {
        uint16_t from;
        uint64_t startUs;
    };
    std::map<uint8_t, Ramp> ramps_;
    // Where the code's value stands at this machine time: on its way while it ramps, else what
    // the monitor holds. Forgets a ramp that has ended.
    uint16_t rampedValue(uint8_t code, uint16_t holds, uint64_t nowUs);
    // Codes the user changed that the host has not read through 0x52 yet.
    std::deque<uint8_t> changedCodes_;
};

} // namespace sim
