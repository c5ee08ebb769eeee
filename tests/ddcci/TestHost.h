#pragma once
// The host end of DDC/CI for tests of the monitor alone: frames requests, reads replies and
// checks them, written apart from the monitor's code so that each checks the other.
#include <sim/I2cBus.h>
#include <sim/ddcci/DdcCiResponder.h>

#include <windows.h>

#include <optional>
#include <vector>

namespace test {

using Bytes = std::vector<uint8_t>;

inline uint8_t xorOf(uint8_t seed, const Bytes& bytes)
{
    for (uint8_t byte : bytes)
        seed ^= byte;
    return seed;
}

// 0x51, 0x80 | length, payload, checksum over the destination 0x6E and every byte.
inline Bytes hostFrame(const Bytes& payload)
{
    Bytes frame{0x51, static_cast<uint8_t>(0x80 | payload.size())};
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.push_back(xorOf(0x6E, frame));
    return frame;
}

// 0x6E, 0x80 | length, payload, checksum seeded with 0x50.
inline Bytes displayFrame(const Bytes& payload)
{
    Bytes frame{0x6E, static_cast<uint8_t>(0x80 | payload.size())};
    frame.insert(frame.end(), payload.begin(), payload.end());
    frame.push_back(xorOf(0x50, frame));
    return frame;
}

inline const Bytes kNullMessage{0x6E, 0x80, 0xBE};

class TestHost {
public:
    explicit TestHost(sim::I2cBus& bus) : bus_(bus) {}

    bool send(const Bytes& payload) { return bus_.write(sim::DdcCiResponder::kAddress, hostFrame(payload)); }
    bool sendRaw(const Bytes& bytes) { return bus_.write(sim::DdcCiResponder::kAddress, bytes); }
    std::optional<Bytes> read(size_t length) { return bus_.read(sim::DdcCiResponder::kAddress, length); }

    // Sends, waits the monitor's delay on the machine clock, reads.
    std::optional<Bytes> request(const Bytes& payload, DWORD waitMs, size_t length)
    {
        if (!send(payload))
            return std::nullopt;
        Sleep(waitMs);
        return read(length);
    }

private:
    sim::I2cBus& bus_;
};

} // namespace test
