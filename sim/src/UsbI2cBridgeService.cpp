/*
 * Simulates a bridge service that a host reaches through three named pipes, Message, Write and
 * Read, whose names share one prefix. The constructor makes one bridge per <bridge> element, tied
 * to a monitor of the Displays component and holding a prebuilt identity frame. started registers
 * one ServicePipeEnd per pipe, and every request then passes through answer, which logs it and
 * dispatches it by pipe. A write of the identity request is answered by the bridge itself on the
 * next read; other writes and reads go to the monitor's I2C bus.
 */
#include "sim/UsbI2cBridgeService.h"

#include "DescriptionNumber.h"
#include "sim/Displays.h"
#include "sim/Edid.h"
#include "sim/Text.h"
#include "sim/ddcci/DdcCiChecksum.h"
#include "sim/ddcci/DdcCiMonitors.h"
#include "sim/ddcci/DdcCiResponder.h"

#include <stdexcept>
#include <thread>

namespace sim {
namespace {

constexpr size_t kHeaderSize = 16;
// A host reading more than this is not asking for a DDC/CI reply.
constexpr uint32_t kMaxRead = 4096;
constexpr uint8_t kIdentityTable = 0xA0;

// Reads a little-endian 32-bit value, and the caller must have checked that four bytes exist at
// that position. For example, the bytes 02 00 00 00 give 2.
uint32_t int32At(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

std::vector<uint8_t> int32Reply(uint32_t value)
{
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

// A Table Read reply (opcode 0xE4, offset 0) carrying the text, framed as a monitor frames it.
std::vector<uint8_t> identityFrame(const std::string& text)
{
    std::vector<uint8_t> frame{0x6E, 0x00, 0xE4, 0x00, 0x00};
    for (const char c : text)
        frame.push_back(static_cast<uint8_t>(c));
    // The second byte counts the bytes after the first two, with the top bit set: text "AB" gives
    // five such bytes, so 0x85. This byte is set before the checksum so that the checksum covers
    // it.
    frame[1] = static_cast<uint8_t>(0x80 | (frame.size() - 2));
    frame.push_back(ddcCiChecksum(0x50, frame, frame.size()));
    return frame;
}

bool isIdentityRequest(const std::vector<uint8_t>& data)
{
    return data.size() >= 4 && data[0] == 0x51 && (data[1] & 0x80) && data[2] == 0xE2 && data[3] == kIdentityTable;
}

} // namespace

UsbI2cBridgeService::UsbI2cBridgeService(Machine& machine, pugi::xml_node description)
    : machine_(machine),
      pipes_(machine.component<NamedPipes>()),
      prefix_(fromUtf8(description.attribute("pipe-prefix").as_string("Vellmark_Service_Kestrel_"))),
      readWaitMs_(unsignedAttribute(description, "read-wait-ms", 100, 0, 60000))
{
    const DisplayState state = machine.component<Displays>().state();
    for (pugi::xml_node node : description.children("bridge")) {
        const std::string monitorId = node.attribute("monitor").as_string();
        const auto monitor = state.findMonitor(fromUtf8(monitorId));
        if (!monitor)
            throw std::runtime_error("usb-i2c-bridge: bridge: no monitor \"" + monitorId + "\"");
        const pugi::xml_attribute identity = node.attribute("identity");
        const std::string text =
            identity ? identity.as_string() : toUtf8(edid::serialNumber(state.monitors[*monitor].edid));
        bridges_.push_back({monitorId, identityFrame(text)});
    }
    // The reply is the bridge count as decimal text, so two bridges give "2".
    bridgeCountReply_ = std::to_string(bridges_.size());
}

UsbI2cBridgeService::~UsbI2cBridgeService() = default;

std::wstring UsbI2cBridgeService::pipeName(Pipe pipe) const
{
    static const wchar_t* const kSuffixes[] = {L"Message", L"Write", L"Read"};
    // The array is indexed by the Pipe value, so these suffixes must stay in the order of Pipe's
    // values.
    return L"\\\\.\\pipe\\" + prefix_ + kSuffixes[static_cast<size_t>(pipe)];
}

void UsbI2cBridgeService::started(uint32_t processId)
{
    std::lock_guard lock(mutex_);
    for (Pipe pipe : {Pipe::Message, Pipe::Write, Pipe::Read}) {
        auto end = std::make_shared<ServicePipeEnd>(
                processId, [this, pipe](const std::vector<uint8_t>& request) { return answer(pipe, request); });
        pipes_.add(pipeName(pipe).substr(9), end);
        ends_.push_back(std::move(end));
    }
}

void UsbI2cBridgeService::stopped()
{
    std::lock_guard lock(mutex_);
    for (const auto& end : ends_)
        pipes_.remove(end.get());
    ends_.clear();
}

std::vector<UsbI2cBridgeService::Request> UsbI2cBridgeService::requests() const
{
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::string> UsbI2cBridgeService::messages() const
{
    std::vector<std::string> texts;
    for (const Request& request : requests())
        if (request.pipe == Pipe::Message)
            texts.emplace_back(request.bytes.begin(), request.bytes.end());
    return texts;
}

void UsbI2cBridgeService::setBridgeCountReply(std::string reply)
{
    std::lock_guard lock(mutex_);
    bridgeCountReply_ = std::move(reply);
}

void UsbI2cBridgeService::setIdentityFrame(size_t bridge, std::vector<uint8_t> frame)
{
    std::lock_guard lock(mutex_);
    if (bridge >= 1 && bridge <= bridges_.size())
        bridges_[bridge - 1].identityFrame = std::move(frame);
}

std::vector<uint8_t> UsbI2cBridgeService::answer(Pipe pipe, const std::vector<uint8_t>& request)
{
    {
        std::lock_guard lock(mutex_);
        // Only the logging happens under the lock; dispatch comes after it is released, and each
        // handler locks mutex_ itself where needed.
        requests_.push_back({machine_.clock().nowUs(), pipe, request});
    }
    switch (pipe) {
    case Pipe::Message:
        return answerMessage(request);
    case Pipe::Write:
        return answerWrite(request);
    default:
        return answerRead(request);
    }
}

std::vector<uint8_t> UsbI2cBridgeService::answerMessage(const std::vector<uint8_t>& request)
{
    const std::string text(request.begin(), request.end());
    std::string reply = "UNKNOWN";
    if (text == "EnumDisplays") {
        std::lock_guard lock(mutex_);
        reply = bridgeCountReply_;
    } else if (text == "Lock" || text == "GPIO12_0" || text == "Close") {
        reply = "OK";
    }
    return {reply.begin(), reply.end()};
}

UsbI2cBridgeService::Bridge* UsbI2cBridgeService::bridgeOf(const std::vector<uint8_t>& request)
{
    // Bridge numbers start at 1, and 0 or a number past the last bridge gives null. Callers hold
    // mutex_ and have already checked that the request is at least 16 bytes long.
    const uint32_t number = int32At(request, 4);
    if (number < 1 || number > bridges_.size())
        return nullptr;
    return &bridges_[number - 1];
}

std::vector<uint8_t> UsbI2cBridgeService::answerWrite(const std::vector<uint8_t>& request)
{
    // The payload length at offset 12 must match what follows the header, so a 20-byte request
    // needs 4 there. The reply is always 1 or 0 as four bytes.
    if (request.size() < kHeaderSize || int32At(request, 12) != request.size() - kHeaderSize)
        return int32Reply(0);
    const std::vector<uint8_t> data(request.begin() + kHeaderSize, request.end());
    std::string monitorId;
    {
        std::lock_guard lock(mutex_);
        Bridge* bridge = bridgeOf(request);
        if (!bridge)
            return int32Reply(0);
        // Every write sets or clears this flag, so an ordinary write cancels any identity reply
        // still pending.
        bridge->identityPending = isIdentityRequest(data);
        if (bridge->identityPending)
            return int32Reply(1);
        monitorId = bridge->monitorId;
    }
    // The bus is used outside the lock so that a slow monitor does not hold up the other pipes.
    I2cBus& bus = machine_.component<DdcCiMonitors>().bus(monitorId);
    return int32Reply(bus.write(DdcCiResponder::kAddress, data) ? 1 : 0);
}

std::vector<uint8_t> UsbI2cBridgeService::answerRead(const std::vector<uint8_t>& request)
{
    if (request.size() < kHeaderSize)
        return {};
    // A length of 0, or one above kMaxRead, gives an empty reply.
    const uint32_t length = int32At(request, 8);
    if (length == 0 || length > kMaxRead)
        return {};
    std::string monitorId;
    {
        std::lock_guard lock(mutex_);
        Bridge* bridge = bridgeOf(request);
        if (!bridge)
            return {};
        if (bridge->identityPending) {
            // The identity reply is served only once. A read of 32 bytes gets the frame followed
            // by zeros, and a shorter read gets the frame cut short.
            bridge->identityPending = false;
            std::vector<uint8_t> frame = bridge->identityFrame;
            frame.resize(length, 0x00); // the bus reads on past the frame's end
            return frame;
        }
        monitorId = bridge->monitorId;
    }
    // The bridge's firmware retries a read the monitor does not acknowledge yet (it is still
    // working on the request) until its read wait has passed.
    I2cBus& bus = machine_.component<DdcCiMonitors>().bus(monitorId);
    Clock& clock = machine_.clock();
    // The deadline is on the machine clock, and attempts sleep 10 000 µs of machine time between
    // them. With a read wait of 0, exactly one attempt is made.
    const uint64_t giveUpUs = clock.nowUs() + uint64_t(readWaitMs_) * 1000;
    for (;;) {
        // Only a read that began after the wait gives up: a slow host thread must not cut it short.
        const uint64_t startedUs = clock.nowUs();
        if (auto bytes = bus.read(DdcCiResponder::kAddress, length))
            return *bytes;
        if (startedUs >= giveUpUs)
            return {};
        std::this_thread::sleep_for(clock.toWall(10'000));
    }
}

} // namespace sim
