#pragma once
// The simulated machine a fuzz target's parser runs on, booted once per process in the scratch
// folder, so that the product's files, folders and registry are the machine's.
#include <sim/Machine.h>

#include <string>

namespace fuzz {

// Boots the machine `description` describes (the embedded default machine when empty) on first
// use; later calls answer the same machine.
sim::Machine& machine(const std::string& description = {});

} // namespace fuzz
