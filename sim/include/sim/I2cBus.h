#pragma once
// The I2C bus of one monitor connection (its DDC lines). Devices answer at 7-bit addresses: the
// monitor's DDC/CI side at 0x37 (0x6E to write, 0x6F to read on the wire), its EDID at 0x50.
// Every transaction is logged with the machine time at which it happened, so tests can check
// what crossed the bus and when.
#include "sim/Clock.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace sim {

// Something on the bus that answers at one address.
class I2cDevice {
public:
    virtual ~I2cDevice() = default;
    // The host wrote these bytes (after the address byte); false when the device does not
    // acknowledge.
    virtual bool receive(const std::vector<uint8_t>& bytes) = 0;
    // The host reads `length` bytes; nothing when the device does not acknowledge.
    virtual std::optional<std::vector<uint8_t>> transmit(size_t length) = 0;
};

struct I2cTransaction {
    enum class Direction { Write, Read };
    uint64_t timeUs;             // machine time when the transaction happened
    Direction direction;
    uint8_t address;             // 7-bit address
    std::vector<uint8_t> bytes;  // written, or read (empty when not acknowledged)
    bool acknowledged;
};

class I2cBus {
public:
    explicit I2cBus(Clock& clock) : clock_(clock) {}

    // The device stays owned by the caller and must outlive its attachment.
    void attach(uint8_t address, I2cDevice* device);
    void detach(uint8_t address);

    // A write transaction; false when nothing acknowledges the address or the data.
    bool write(uint8_t address, const std::vector<uint8_t>& bytes);
    // A read transaction; nothing when nothing acknowledges.
    std::optional<std::vector<uint8_t>> read(uint8_t address, size_t length);

    std::vector<I2cTransaction> log() const;
    void clearLog();

private:
    // Bounded so that a program polling for hours cannot grow the machine without limit.
    static constexpr size_t kMaxLogged = 10000;

    void record(I2cTransaction transaction);

    Clock& clock_;
    // Held across a transaction: the wire carries one at a time.
    mutable std::mutex mutex_;
    std::map<uint8_t, I2cDevice*> devices_;
    std::deque<I2cTransaction> log_;
};

} // namespace sim
