/*
 * Tracks, for each virtual key and under one mutex, whether the key is down and how often it was
 * pressed.
 */
#include "sim/HeldKeys.h"

namespace sim {

void HeldKeys::press(uint32_t virtualKey)
{
    std::lock_guard lock(mutex_);
    Key& key = keys_[virtualKey];
    key.down = true;
    ++key.presses;
}

void HeldKeys::release(uint32_t virtualKey)
{
    std::lock_guard lock(mutex_);
    // Releasing a key that was never pressed adds an entry that is up with zero presses.
    keys_[virtualKey].down = false;
}

bool HeldKeys::isDown(uint32_t virtualKey) const
{
    std::lock_guard lock(mutex_);
    const auto found = keys_.find(virtualKey);
    return found != keys_.end() && found->second.down;
}

uint64_t HeldKeys::presses(uint32_t virtualKey) const
{
    std::lock_guard lock(mutex_);
    const auto found = keys_.find(virtualKey);
    return found == keys_.end() ? 0 : found->second.presses;
}

} // namespace sim
