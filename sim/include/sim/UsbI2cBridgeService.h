#pragma once
// The maker's service behind its USB-to-I2C bridges (<usb-i2c-bridge> inside a <service>). Each
// bridge is wired to one monitor's DDC lines. While the service runs it serves three
// message-type pipes, named by its prefix:
//   <prefix>Message  a text without terminator: "EnumDisplays" is answered with the number of
//                    bridges in decimal; "Lock", "GPIO12_0" and "Close" with "OK"; anything
//                    else with "UNKNOWN".
//   <prefix>Write    int32 0, int32 bridge (from 1), int32 0, int32 n, then n bytes that go to
//                    the bridge's bus at the DDC/CI address; answered with int32 1 when the
//                    monitor took them, 0 otherwise (also for a malformed request).
//   <prefix>Read     int32 address byte (0 or 0x6F), int32 bridge, int32 length, int32 0;
//                    answered with the bytes read from the bus at the DDC/CI address, or
//                    nothing when the monitor does not acknowledge within the read wait.
// A DDC/CI Table Read of table 0xA0 (51 84 E2 A0 ..) written to a bridge is not passed on:
// the bridge itself answers the next read with a Table Read reply whose data is its identity
// text (by default the serial number of its monitor's EDID), so that a host can tell which
// bridge serves which monitor. All numbers are little-endian.
#include "sim/Machine.h"
#include "sim/NamedPipes.h"
#include "sim/Services.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class UsbI2cBridgeService : public ServiceProgram {
public:
    enum class Pipe { Message, Write, Read };
    struct Request {
        uint64_t timeUs; // machine time it arrived
        Pipe pipe;
        std::vector<uint8_t> bytes;
    };

    // Reads the <usb-i2c-bridge> element; throws std::runtime_error for a bridge wired to a
    // monitor the machine lacks.
    UsbI2cBridgeService(Machine& machine, pugi::xml_node description);
    ~UsbI2cBridgeService() override;

    void started(uint32_t processId) override;
    void stopped() override;

    // Every request on every pipe, oldest first.
    std::vector<Request> requests() const;
    // The texts that arrived on the message pipe, oldest first.
    std::vector<std::string> messages() const;
    // What "EnumDisplays" answers from now on (a faulty or different firmware).
    void setBridgeCountReply(std::string reply);
    // The frame a bridge (from 1) answers to the identity Table Read from now on, sent as it
    // stands (a corrupted or foreign reply).
    void setIdentityFrame(size_t bridge, std::vector<uint8_t> frame);
    // The pipe's full name ("\\.\pipe\...").
    std::wstring pipeName(Pipe pipe) const;

private:
    struct Bridge {
        std::string monitorId;
        std::vector<uint8_t> identityFrame;
        bool identityPending = false; // the last write asked for the identity
    };

    std::vector<uint8_t> answer(Pipe pipe, const std::vector<uint8_t>& request);
    std::vector<uint8_t> answerMessage(const std::vector<uint8_t>& request);
    std::vector<uint8_t> answerWrite(const std::vector<uint8_t>& request);
    std::vector<uint8_t> answerRead(const std::vector<uint8_t>& request);
    // The bridge a request names (its second int32), null when out of range. mutex_ held.
    Bridge* bridgeOf(const std::vector<uint8_t>& request);

    Machine& machine_;
    // Resolved at construction: started() and stopped() run under the services' lock, where
    // asking the machine for a part would take its lock in the wrong order.
    NamedPipes& pipes_;
    std::wstring prefix_;
    uint32_t readWaitMs_;
    mutable std::mutex mutex_;
    std::vector<Bridge> bridges_;
    std::string bridgeCountReply_;
    std::vector<Request> requests_;
    std::vector<std::shared_ptr<ServicePipeEnd>> ends_; // served while the service runs
};

} // namespace sim
