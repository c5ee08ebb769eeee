/*
 * Starts one simulated machine, rooted in the scratch folder, and shares it with every later call
 * in the process.
 */
#include "FuzzMachine.h"

#include "ScratchFolder.h"

namespace fuzz {

sim::Machine& machine(const std::string& description)
{
    // Only the first call's description takes effect.
    static sim::Machine& started = [&description]() -> sim::Machine& {
        sim::Machine::Options options;
        options.descriptionText = description;
        options.root = scratchFolder() / "machine";
        return sim::Machine::start(options);
    }();
    return started;
}

} // namespace fuzz
