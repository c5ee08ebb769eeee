// GetAsyncKeyState over the machine's record of the keys and buttons held.
#include <windows.h>

#include <sim/HeldKeys.h>

#include <map>
#include <mutex>

namespace {

// How many presses of each key this process has seen, for the "pressed since" bit.
struct SeenPresses {
    std::mutex mutex;
    std::map<uint32_t, uint64_t> counts;
};

SeenPresses& seen()
{
    static auto* instance = new SeenPresses;
    return *instance;
}

} // namespace

SHORT WINAPI GetAsyncKeyState(int virtualKey)
{
    if (virtualKey < 1 || virtualKey > 0xFE)
        return 0;
    const auto key = static_cast<uint32_t>(virtualKey);
    const sim::HeldKeys& keys = sim::Machine::current().component<sim::HeldKeys>();
    const bool down = keys.isDown(key);
    const uint64_t presses = keys.presses(key);
    bool pressedSince = false;
    {
        std::lock_guard lock(seen().mutex);
        uint64_t& counted = seen().counts[key];
        pressedSince = presses > counted;
        counted = presses;
    }
    return static_cast<SHORT>((down ? 0x8000 : 0) | (pressedSince ? 1 : 0));
}
