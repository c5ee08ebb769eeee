#pragma once
// The simulated vendor libraries (GPU drivers' interface libraries) in the machine's library
// table. Each answers only on machines whose description installs it.
namespace sim {

// Registers every vendor library once per process; the platform's library table calls it
// before the program can load one.
void provideVendorLibraries();

} // namespace sim
