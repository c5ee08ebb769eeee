#pragma once
// The code libraries the machine provides to LoadLibrary: a table of library file name to
// entry points (name -> function address). The platform layer's own system libraries (ntdll,
// kernel32, ...) and the simulated vendor libraries of later parts are all found here.
//
// Registering a library:
//  - for this machine only: machine.component<sim::Modules>().add(L"example.dll", {{"Entry", fn}});
//  - on every machine where a condition holds (a driver is installed, an adapter present ...):
//    sim::Modules::provide(L"example.dll", [](sim::Machine& m) -> std::optional<sim::EntryPoints> {...});
//    once per process, before the program loads the library (a library asked for before then is
//    missing, as on a machine without it).
// Entry points are plain function addresses; GetProcAddress hands them out unchanged, so their
// signatures must be exactly those the caller casts to.
#include "sim/Machine.h"

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

using EntryPoints = std::map<std::string, void*>;

template <class Function>
void* entryPoint(Function* function)
{
    return reinterpret_cast<void*>(function);
}

class Modules : public Component {
public:
    using Provider = std::function<std::optional<EntryPoints>(Machine&)>;

    explicit Modules(Machine& machine) : machine_(machine) {}

    // Adds (or replaces) a library of this machine. fileName: "example.dll".
    void add(std::wstring fileName, EntryPoints entries);
    void remove(std::wstring_view fileName);
    // The library of that file name (case-insensitive; ".dll" is assumed without an extension).
    std::optional<EntryPoints> find(std::wstring_view fileName);

    // Registers a library for every machine; the provider answers its entry points on a
    // machine that has the library, nullopt on one that does not.
    static void provide(std::wstring fileName, Provider provider);

private:
    static std::wstring key(std::wstring_view fileName);

    Machine& machine_;
    std::mutex mutex_;
    std::map<std::wstring, std::optional<EntryPoints>> libraries_; // nullopt: removed on this machine
};

} // namespace sim
