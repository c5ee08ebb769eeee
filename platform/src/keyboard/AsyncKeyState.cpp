// GetAsyncKeyState over the machine's record of the keys and buttons held.
#include <windows.h>

#include <sim/HeldKeys.h>

#include <map>
#include <mutex>

namespace {

// How many presses of each key this process has seen on its machine, for the "pressed since"
// bit; a new machine (a test's) counts its presses from nought.
struct SeenPresses {
    std::mutex mutex;
    const sim::Machine* machine = nullptr;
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
    sim::Machine& machine = sim::Machine::current();
    const sim::HeldKeys& keys = machine.component<sim::HeldKeys>();
    const bool down = keys.isDown(key);
    const uint64_t presses = keys.presses(key);
    bool pressedSince = false;
    {
        std::lock_guard lock(seen().mutex);
        if (seen().machine != &machine) {
            seen().machine = &machine;
            seen().counts.clear();
        }
        uint64_t& counted = seen().counts[key];
        pressedSince = presses > counted;
        counted = presses;
    }
    return static_cast<SHORT>((down ? 0x8000 : 0) | (pressedSince ? 1 : 0));
}
