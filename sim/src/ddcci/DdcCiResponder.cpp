/*
 * Simulates a monitor's DDC/CI side of an I2C bus. receive takes a host write and either refuses
 * it (false), drops it, or checks its framing and passes the payload to handle, which updates
 * features_ and leaves at most one pending reply in reply_. transmit gives that reply to a later
 * host read as a frame padded to the read length. Description timings set when replies become
 * ready and how long the monitor refuses messages, while fault counters and periodic settings
 * alter replies. User calls change features as the monitor's menu would and queue the change for
 * the host. mutex_ guards all state.
 */
#include "sim/ddcci/DdcCiResponder.h"

#include "sim/ddcci/DdcCiChecksum.h"

#include <algorithm>
#include <cmath>

namespace sim {
namespace {

// Bytes of the DDC/CI framing.
constexpr uint8_t kHostSource = 0x51;        // the host's source address in its messages
constexpr uint8_t kDisplayAddress = 0x6E;    // the display's write address, its source byte in replies
constexpr uint8_t kReplyChecksumSeed = 0x50; // replies are checked as if sent to the host's address 0x50
constexpr uint8_t kLengthFlag = 0x80;

// Opcodes.
constexpr uint8_t kGetVcp = 0x01;
constexpr uint8_t kGetVcpReply = 0x02;
constexpr uint8_t kSetVcp = 0x03;
constexpr uint8_t kSaveSettings = 0x0C;
constexpr uint8_t kCapabilitiesRequest = 0xF3;
constexpr uint8_t kCapabilitiesReply = 0xE3;
constexpr uint8_t kTableRead = 0xE2;
constexpr uint8_t kTableReadReply = 0xE4;

// Get VCP reply fields.
constexpr uint8_t kNoError = 0x00;
constexpr uint8_t kUnsupportedCode = 0x01;
constexpr uint8_t kSetParameter = 0x00;
constexpr uint8_t kMomentary = 0x01;

// MCCS codes with a meaning of their own here.
constexpr uint8_t kNewControlValue = 0x02;
constexpr uint8_t kRestoreFactoryDefaults = 0x04;
constexpr uint8_t kRestoreLuminanceContrast = 0x05;
constexpr uint8_t kRestoreColourDefaults = 0x08;
constexpr uint8_t kActiveControl = 0x52;
constexpr uint8_t kOrientation = 0xAA;
constexpr uint16_t kNoNewValues = 0x01;
constexpr uint16_t kNewValuesPresent = 0x02;

// A segment of table data carries at most this many bytes.
constexpr size_t kSegmentBytes = 32;

// Zero-fills up to the read length; a frame longer than length is cut to it.
std::vector<uint8_t> padded(std::vector<uint8_t> bytes, size_t length)
{
    bytes.resize(length, 0x00);
    return bytes;
}

// Tells whether a momentary reset code sets code back to its default; a momentary code not listed
// here restores nothing.
bool restores(uint8_t resetCode, uint8_t code)
{
    switch (resetCode) {
    case kRestoreFactoryDefaults:
        return true;
    case kRestoreLuminanceContrast:
        return code == 0x10 || code == 0x12;
    case kRestoreColourDefaults:
        return code == 0x14 || code == 0x16 || code == 0x18 || code == 0x1A || code == 0x6C || code == 0x6E ||
               code == 0x70;
    default:
        return false;
    }
}

} // namespace

// features_ is copied from description_ after the move, which relies on description_ being
// declared before it. The description's own features stay as the defaults that setVcp restores.
DdcCiResponder::DdcCiResponder(Clock& clock, DdcCiDescription description)
    : clock_(clock), description_(std::move(description)), features_(description_.features)
{
}

bool DdcCiResponder::receive(const std::vector<uint8_t>& bytes)
{
    const uint64_t now = clock_.nowUs();
    std::lock_guard lock(mutex_);
    // Checks go in this order: a monitor busy in null-message mode still acknowledges, a sleeping
    // or busy one refuses (false), a too-soon Set VCP is acknowledged and lost, and only then does
    // work on an earlier command refuse.
    if (busyWithNullMessageAt(now)) {
        // Taken and not looked at: whatever it asked, the answer is "busy, ask again later".
        reply_ = Reply{{}, now};
        return true;
    }
    if (asleepAt(now) || now < busyUntilUs_)
        return false;
    // A dropped write clears any pending reply, so the next read gets a null message.
    if (dropsWrite(bytes, now)) {
        reply_.reset();
        return true;
    }
    if (now < workingUntilUs_)
        return false;
    // A message that is not well framed is ignored; the host then reads a null message.
    reply_.reset();
    // A Get VCP for code 0x10 arrives as 51 82 01 10 plus a checksum: length 2, so 5 bytes in all.
    if (bytes.size() < 3 || bytes[0] != kHostSource || !(bytes[1] & kLengthFlag))
        return true;
    const size_t length = bytes[1] & ~kLengthFlag;
    if (bytes.size() != length + 3)
        return true;
    // ddcCiChecksum over every byte, the checksum byte included, seeded with the display address,
    // must come out 0.
    if (ddcCiChecksum(kDisplayAddress, bytes, bytes.size()) != 0)
        return true;
    // The payload leaves out the source, length and checksum bytes.
    handle({bytes.begin() + 2, bytes.begin() + 2 + static_cast<ptrdiff_t>(length)}, now);
    return true;
}

bool DdcCiResponder::asleepAt(uint64_t nowUs) const
{
    // Milliseconds since the clock's start; the min keeps a time before the start at 0 instead of
    // letting it wrap.
    const uint64_t sinceStartMs = (nowUs - std::min(nowUs, clock_.startUs())) / 1000;
    return std::any_of(description_.asleep.begin(), description_.asleep.end(),
                       [&](const DdcCiAsleep& period) { return period.covers(sinceStartMs); });
}

bool DdcCiResponder::busyWithNullMessageAt(uint64_t nowUs) const
{
    // Null-message busy mode yields to sleep: a monitor that is asleep refuses instead.
    return nowUs < busyUntilUs_ && description_.busy == DdcCiDescription::Busy::NullMessage && !asleepAt(nowUs);
}

bool DdcCiResponder::dropsWrite(const std::vector<uint8_t>& bytes, uint64_t nowUs)
{
    // Only a complete Set VCP with a correct checksum (51 84 03 code high low checksum) counts as
    // a write here.
    const bool setVcp = bytes.size() == 7 && bytes[0] == kHostSource && bytes[1] == (kLengthFlag | 4) &&
                        bytes[2] == kSetVcp && ddcCiChecksum(kDisplayAddress, bytes, bytes.size()) == 0;
    if (!setVcp || description_.dropWritesWithinMs == 0)
        return false;
    // A dropped write also moves lastWriteUs_, so a stream of fast writes keeps being dropped.
    // With a 50 ms window, writes at 0, 30 and 70 ms lose both later ones, because 70 is only 40
    // ms after 30. Accepted writes set it in setVcp.
    const bool tooSoon = lastWriteUs_ && nowUs - *lastWriteUs_ < description_.dropWritesWithinMs * 1000ull;
    if (tooSoon)
        lastWriteUs_ = nowUs;
    return tooSoon;
}

void DdcCiResponder::handle(const std::vector<uint8_t>& payload, uint64_t nowUs)
{
    if (payload.empty())
        return; // the host's null message asks for nothing
    const size_t size = payload.size();
    // Each opcode needs its exact payload size. Any other size, like an unknown opcode, leaves no
    // reply, so the host reads a null message.
    switch (payload[0]) {
    case kGetVcp:
        if (size == 2) {
            getVcp(payload[1], nowUs);
            // Only commands that read something go through mixUpReply; Set VCP and save leave no
            // reply.
            mixUpReply();
        }
        break;
    case kSetVcp:
        if (size == 4)
            setVcp(payload[1], static_cast<uint16_t>(payload[2] << 8 | payload[3]), nowUs);
        break;
    case kSaveSettings:
        if (size == 1) {
            // Only writable, non-momentary, non-table features are saved, each under its code,
            // overwriting earlier saves.
            for (const auto& [code, feature] : features_)
                if (!feature.readOnly && !feature.momentary && feature.kind != VcpFeature::Kind::Table)
                    saved_[code] = feature.current;
            ++saveCount_;
            // The monitor is then working and refuses further messages until the save time is
            // over.
            workingUntilUs_ = nowUs + description_.timing.saveSettingsMs * 1000ull;
        }
        break;
    case kCapabilitiesRequest:
        if (size == 3) {
            capabilitiesSegment(static_cast<uint16_t>(payload[1] << 8 | payload[2]), nowUs);
            mixUpReply();
        }
        break;
    case kTableRead:
        if (size == 4) {
            tableRead(payload[1], static_cast<uint16_t>(payload[2] << 8 | payload[3]), nowUs);
            mixUpReply();
        }
        break;
    default:
        break; // commands this monitor does not know are ignored
    }
}

void DdcCiResponder::mixUpReply()
{
    if (!reply_)
        return;
    std::vector<uint8_t> truth = reply_->payload;
    ++repliedRequests_;
    // Every staleEvery-th reply carries the previous reply's payload instead of its own, keeping
    // its own ready time. With staleEvery 3, the third reply repeats the second's content.
    // previousReply_ always keeps the true payload.
    if (description_.staleEvery > 0 && repliedRequests_ % description_.staleEvery == 0 && previousReply_)
        reply_->payload = *previousReply_;
    previousReply_ = std::move(truth);
}

void DdcCiResponder::getVcp(uint8_t code, uint64_t nowUs)
{
    // The reply becomes ready, and the monitor stops working, getVcpMs after the request.
    const uint64_t readyAt = nowUs + description_.timing.getVcpMs * 1000ull;
    workingUntilUs_ = readyAt;
    const auto found = features_.find(code);
    // Table features cannot be read with Get VCP and are answered as unsupported codes.
    if (found == features_.end() || found->second.kind == VcpFeature::Kind::Table) {
        switch (description_.unsupportedCode) {
        case DdcCiDescription::UnsupportedCode::NullMessage: reply_ = Reply{{}, readyAt}; break;
        // Not acknowledged, so transmit returns no bytes for the read.
        case DdcCiDescription::UnsupportedCode::NoReply: reply_ = Reply{{}, readyAt, false}; break;
        case DdcCiDescription::UnsupportedCode::ResultCode:
            reply_ = Reply{{kGetVcpReply, kUnsupportedCode, code, 0, 0, 0, 0, 0}, readyAt};
            break;
        }
        return;
    }
    VcpFeature& feature = found->second;
    // A glide after a write is applied first, but an old value still being answered after a write
    // wins over it.
    uint16_t current = rampedValue(code, feature.current, nowUs);
    if (const auto old = oldAnswers_.find(code); old != oldAnswers_.end()) {
        if (nowUs < old->second.untilUs)
            current = old->second.value;
        else
            oldAnswers_.erase(old);
    }
    if (code == kActiveControl) {
        // The changed codes come out one per read, oldest first, then 0: none left.
        current = 0;
        if (!changedCodes_.empty()) {
            current = changedCodes_.front();
            changedCodes_.pop_front();
        }
    }
    // Payload: opcode, result, code, type, maximum high and low, current high and low.
    reply_ = Reply{{kGetVcpReply, kNoError, code, feature.momentary ? kMomentary : kSetParameter,
                    static_cast<uint8_t>(feature.maximum >> 8), static_cast<uint8_t>(feature.maximum),
                    static_cast<uint8_t>(current >> 8), static_cast<uint8_t>(current)},
                   readyAt};
}

void DdcCiResponder::setVcp(uint8_t code, uint16_t value, uint64_t nowUs)
{
    // The working time and lastWriteUs_ are set even for a write that is then ignored.
    workingUntilUs_ = nowUs + description_.timing.setVcpMs * 1000ull;
    lastWriteUs_ = nowUs;
    const auto found = features_.find(code);
    if (found == features_.end() || !found->second.accepts(value))
        return; // monitors ignore writes they cannot take
    VcpFeature& feature = found->second;
    if (feature.momentary) {
        // A momentary reset with value 0 does nothing. Any other value puts back the description's
        // values for every writable, non-momentary code it restores.
        if (value != 0)
            for (auto& [other, entry] : features_)
                if (restores(code, other) && !entry.readOnly && !entry.momentary)
                    entry.current = description_.features.at(other).current;
    } else {
        if (description_.oldValueAfterWriteMs > 0) {
            // A write while the old value is still answered keeps that value and starts again.
            const auto old = oldAnswers_.find(code);
            // Writes A to B and then B to C inside the window keep answering A, with the window
            // counted from the second write.
            const uint16_t before =
                old != oldAnswers_.end() && nowUs < old->second.untilUs ? old->second.value : feature.current;
            oldAnswers_[code] = OldAnswer{before, nowUs + description_.oldValueAfterWriteMs * 1000ull};
        }
        // A write while the value glides sets off from where it has got to.
        if (description_.rampAfterWriteMs > 0 && feature.kind == VcpFeature::Kind::Continuous) {
            const uint16_t from = rampedValue(code, feature.current, nowUs);
            ramps_[code] = Ramp{from, nowUs};
        }
        feature.current = value;
        // The host writing 1 to code 0x02 clears the queue of user changes.
        if (code == kNewControlValue && value == kNoNewValues)
            changedCodes_.clear(); // the host has read the changes
    }
    // busyMs applies only to writes that were accepted, momentary ones included.
    if (feature.busyMs)
        busyUntilUs_ = nowUs + feature.busyMs * 1000ull;
}

// Moves linearly from the ramp's start value to holds over rampAfterWriteMs. Going from 20 toward
// 80 over 100 ms, 25 ms in gives 20 + 60 × 0.25 = 35.
uint16_t DdcCiResponder::rampedValue(uint8_t code, uint16_t holds, uint64_t nowUs)
{
    const auto ramp = ramps_.find(code);
    if (ramp == ramps_.end())
        return holds;
    const uint64_t lengthUs = description_.rampAfterWriteMs * 1000ull;
    const uint64_t goneUs = nowUs - std::min(nowUs, ramp->second.startUs);
    if (goneUs >= lengthUs) {
        // A finished ramp is removed, so later reads return holds directly.
        ramps_.erase(ramp);
        return holds;
    }
    const double share = static_cast<double>(goneUs) / static_cast<double>(lengthUs);
    const double from = ramp->second.from;
    return static_cast<uint16_t>(std::lround(from + (holds - from) * share));
}

void DdcCiResponder::capabilitiesSegment(uint16_t offset, uint64_t nowUs)
{
    const std::string& text = description_.capabilities;
    // A truncation fault shortens the text; an unset one leaves it whole.
    const size_t length = std::min(text.size(), faults_.capabilitiesTruncatedAt.value_or(text.size()));
    std::vector<uint8_t> payload{kCapabilitiesReply, static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset)};
    const size_t segment = description_.segmentBytes;
    if (faults_.endlessCapabilities && length > 0) {
        // Endless mode wraps around the text, so every segment is full and the host never reaches
        // an end.
        for (size_t i = 0; i < segment; ++i)
            payload.push_back(static_cast<uint8_t>(text[(offset + i) % length]));
    } else {
        // With 70 characters and 32-byte segments, offset 64 gets 6 bytes and offset 70 gets none,
        // leaving just the 3 header bytes.
        for (size_t i = offset; i < length && i < offset + segment; ++i)
            payload.push_back(static_cast<uint8_t>(text[i]));
    }
    const uint64_t readyAt = nowUs + description_.timing.capabilitiesMs * 1000ull;
    workingUntilUs_ = readyAt;
    // Not acknowledged, so the host's read gets nothing.
    if (faults_.capabilitiesUnanswered) {
        reply_ = Reply{{}, readyAt, false};
        return;
    }
    if (payload.size() == 3 && description_.capabilitiesEnd == DdcCiDescription::CapabilitiesEnd::NullMessage)
        payload.clear(); // past the end: the null message instead of the empty segment
    reply_ = Reply{std::move(payload), readyAt};
}

void DdcCiResponder::tableRead(uint8_t code, uint16_t offset, uint64_t nowUs)
{
    const uint64_t readyAt = nowUs + description_.timing.tableReadMs * 1000ull;
    workingUntilUs_ = readyAt;
    const auto found = features_.find(code);
    // Unknown codes and non-table codes get a null message.
    if (found == features_.end() || found->second.kind != VcpFeature::Kind::Table) {
        reply_ = Reply{{}, readyAt};
        return;
    }
    const std::vector<uint8_t>& table = found->second.table;
    std::vector<uint8_t> payload{kTableReadReply, static_cast<uint8_t>(offset >> 8), static_cast<uint8_t>(offset)};
    // Table segments use the fixed 32-byte size, not the description's capabilities segment size.
    for (size_t i = offset; i < table.size() && i < offset + kSegmentBytes; ++i)
        payload.push_back(table[i]);
    reply_ = Reply{std::move(payload), readyAt};
}

std::optional<std::vector<uint8_t>> DdcCiResponder::transmit(size_t length)
{
    const uint64_t now = clock_.nowUs();
    std::lock_guard lock(mutex_);
    // While busy with null messages, any pending reply is thrown away.
    if (busyWithNullMessageAt(now)) {
        reply_.reset();
        return padded(frame({}), length);
    }
    // take is reached only when the monitor is not asleep or busy, so a counted noReply fault is
    // spent only on reads that would otherwise be answered.
    if (asleepAt(now) || now < busyUntilUs_ || take(faults_.noReply))
        return std::nullopt;
    if (reply_ && now < reply_->readyAtUs) {
        // Not ready yet: the reply stays for a later read.
        if (description_.earlyRead == DdcCiDescription::EarlyRead::NoReply)
            return std::nullopt;
        return padded(frame({}), length);
    }
    std::vector<uint8_t> payload;
    // With no pending reply, the read is acknowledged and gets a null message.
    const bool acknowledged = !reply_ || reply_->acknowledged;
    if (reply_)
        payload = std::move(reply_->payload);
    reply_.reset();
    if (!acknowledged)
        return std::nullopt;
    // A nullReplies fault is spent only on replies that have content.
    if (payload.empty() || take(faults_.nullReplies))
        return padded(frame({}), length);

    if (take(faults_.wrongEcho))
        payload[2] ^= 0x01; // the echoed VCP code, or the low byte of the echoed offset
    std::vector<uint8_t> bytes = frame(payload);
    // The length byte then claims 127 payload bytes, but the checksum is made right for it, so
    // only the length is wrong.
    if (take(faults_.oversizedLength)) {
        bytes[1] = kLengthFlag | 0x7F;
        bytes.back() = ddcCiChecksum(kReplyChecksumSeed, bytes, bytes.size() - 1);
    }
    // Each reply sent while corruptEvery is set advances repliesSent_. A reply whose count before
    // the step is a multiple of corruptEvery gets its checksum inverted, so with corruptEvery 4
    // every fourth reply is spoiled.
    const bool poorLink = description_.corruptEvery > 0 && repliesSent_++ % description_.corruptEvery == 0;
    // take runs first, so a counted badChecksum fault is spent even on a reply the poor link would
    // spoil anyway.
    if (take(faults_.badChecksum) || poorLink)
        bytes.back() ^= 0xFF;
    return padded(std::move(bytes), length);
}

std::vector<uint8_t> DdcCiResponder::frame(std::vector<uint8_t> payload)
{
    // A reply frame is the display's address as source, the length with its flag set, the payload,
    // and then a checksum seeded with kReplyChecksumSeed.
    std::vector<uint8_t> bytes;
    bytes.reserve(payload.size() + 3);
    bytes.push_back(kDisplayAddress);
    bytes.push_back(static_cast<uint8_t>(kLengthFlag | payload.size()));
    for (uint8_t byte : payload)
        bytes.push_back(byte);
    bytes.push_back(ddcCiChecksum(kReplyChecksumSeed, bytes, bytes.size()));
    return bytes;
}

// kAlways fires every time and is never counted down. A positive count fires that many times, one
// per call; zero or below never fires.
bool DdcCiResponder::take(int& fault)
{
    if (fault == DdcCiFaults::kAlways)
        return true;
    if (fault <= 0)
        return false;
    --fault;
    return true;
}

std::optional<VcpFeature> DdcCiResponder::feature(uint8_t code) const
{
    std::lock_guard lock(mutex_);
    const auto found = features_.find(code);
    if (found == features_.end())
        return std::nullopt;
    // Returns a copy, so later changes inside the responder do not show through.
    return found->second;
}

std::map<uint8_t, uint16_t> DdcCiResponder::savedValues() const
{
    std::lock_guard lock(mutex_);
    return saved_;
}

int DdcCiResponder::saveCount() const
{
    std::lock_guard lock(mutex_);
    return saveCount_;
}

void DdcCiResponder::setFaults(const DdcCiFaults& faults)
{
    std::lock_guard lock(mutex_);
    // Replaces every fault setting at once, including counts already partly spent.
    faults_ = faults;
}

DdcCiFaults DdcCiResponder::faults() const
{
    std::lock_guard lock(mutex_);
    return faults_;
}

bool DdcCiResponder::userSetValue(uint8_t code, uint16_t value)
{
    std::lock_guard lock(mutex_);
    const auto found = features_.find(code);
    if (found == features_.end() || found->second.kind == VcpFeature::Kind::Table)
        return false;
    // The value is stored as given, without the range check that host writes get.
    found->second.current = value;
    // The monitor's own menu shows and answers what it set at once.
    oldAnswers_.erase(code);
    ramps_.erase(code);
    noteUserChange(code);
    return true;
}

void DdcCiResponder::noteUserChange(uint8_t code)
{
    // A code is queued only if the monitor has Active control (0x52), and only once until the host
    // reads it out.
    if (features_.count(kActiveControl) &&
        std::find(changedCodes_.begin(), changedCodes_.end(), code) == changedCodes_.end())
        changedCodes_.push_back(code);
    // If the monitor has New control value, it is set to say that changes are waiting.
    if (const auto found = features_.find(kNewControlValue); found != features_.end())
        found->second.current = kNewValuesPresent;
}

bool DdcCiResponder::userTurn(int degrees)
{
    // -90 % 90 is 0, hence the explicit range test. 0, 90, 180 and 270 degrees become orientation
    // values 1 to 4.
    if (degrees % 90 != 0 || degrees < 0 || degrees > 270)
        return false;
    return userSetValue(kOrientation, static_cast<uint16_t>(degrees / 90 + 1));
}

bool DdcCiResponder::userSwitchColourMode(uint16_t value)
{
    // The code comes from the description; unless it names a non-table feature of this monitor,
    // the call returns false.
    return userSetValue(description_.colourModeCode, value);
}

} // namespace sim
