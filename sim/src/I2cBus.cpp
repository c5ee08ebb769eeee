/*
 * Routes reads and writes to devices attached by address, and logs each transaction, answered or
 * not, with a timestamp. The log drops its oldest entry when full. The bus stores device pointers
 * without owning them.
 */
#include "sim/I2cBus.h"

namespace sim {

void I2cBus::attach(uint8_t address, I2cDevice* device)
{
    std::lock_guard lock(mutex_);
    devices_[address] = device;
}

void I2cBus::detach(uint8_t address)
{
    std::lock_guard lock(mutex_);
    devices_.erase(address);
}

bool I2cBus::write(uint8_t address, const std::vector<uint8_t>& bytes)
{
    std::lock_guard lock(mutex_);
    const auto found = devices_.find(address);
    // Unacknowledged when no device sits at the address or its receive returns false.
    const bool acknowledged = found != devices_.end() && found->second->receive(bytes);
    record({clock_.nowUs(), I2cTransaction::Direction::Write, address, bytes, acknowledged});
    return acknowledged;
}

std::optional<std::vector<uint8_t>> I2cBus::read(uint8_t address, size_t length)
{
    std::lock_guard lock(mutex_);
    const auto found = devices_.find(address);
    std::optional<std::vector<uint8_t>> bytes;
    if (found != devices_.end())
        bytes = found->second->transmit(length);
    // A failed read is logged with no bytes and as not acknowledged.
    record({clock_.nowUs(), I2cTransaction::Direction::Read, address, bytes.value_or(std::vector<uint8_t>{}),
            bytes.has_value()});
    return bytes;
}

std::vector<I2cTransaction> I2cBus::log() const
{
    std::lock_guard lock(mutex_);
    return {log_.begin(), log_.end()};
}

void I2cBus::clearLog()
{
    std::lock_guard lock(mutex_);
    log_.clear();
}

void I2cBus::record(I2cTransaction transaction)
{
    // Callers already hold the mutex.
    if (log_.size() == kMaxLogged)
        log_.pop_front();
    log_.push_back(std::move(transaction));
}

} // namespace sim
