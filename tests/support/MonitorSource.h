#pragma once
// What a simulated monitor shows: the settings (mode, orientation) of its source.
#include <sim/DisplaySource.h>
#include <sim/Machine.h>

#include <string>

namespace test {

// Throws when the monitor shows no source.
sim::SourceSettings sourceSettingsOf(sim::Machine& machine, const std::string& monitor);

} // namespace test
