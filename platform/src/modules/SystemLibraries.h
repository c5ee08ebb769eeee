#pragma once
// The Windows libraries whose functions this platform implements, registered in the machine's
// library table so that LoadLibrary/GetProcAddress reach them by name as on Windows.
//
// Adding one: write its entry table below (name -> the platform's function) in
// SystemLibraries.cpp; a library that exists only on some machines answers nullopt on the
// others. Simulated vendor libraries live in sim/ and register themselves with
// sim::Modules::provide or sim::Modules::add (see sim/Modules.h).
namespace win32::modules {

// Registers the platform's system libraries once per process.
void provideSystemLibraries();

} // namespace win32::modules
