#pragma once
// The modules of the running program: its own image, the system libraries that are always
// loaded, and what LoadLibrary(Ex) loaded, with their reference counts. Code comes from the
// machine's library table (sim::Modules), resources from the module's file on the disk.
#include <windows.h>

#include <sim/Machine.h>
#include <sim/Modules.h>
#include <sim/ResourceFile.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace win32::modules {

struct Module {
    HMODULE handle = nullptr;
    std::wstring path;                         // Windows path of its file
    std::optional<sim::EntryPoints> entries;   // code; none for resource-only and data-file modules
    std::shared_ptr<const sim::ResourceFile> resources; // null when its file holds none
    int references = 1;
    bool dataFile = false;
    bool resident = false;                     // never unloaded (the program, ntdll, kernel32, user32)
};

// One per boot of the machine: a restart is a new run of the program.
class ModuleTable : public sim::Component {
public:
    explicit ModuleTable(sim::Machine& machine);
    static ModuleTable& current();

    // Loads (or counts another reference to) a module; null with `error` set on failure.
    HMODULE load(const std::wstring& name, DWORD flags, DWORD& error);
    bool release(HMODULE module);
    // The module of a handle; null is the program. nullptr when no such module is loaded.
    std::shared_ptr<const Module> find(HMODULE module);
    // A loaded code module by file name or path.
    HMODULE findLoaded(const std::wstring& name);

    static const HMODULE kProgram;

private:
    std::shared_ptr<Module> loadModule(const std::wstring& name, DWORD flags, DWORD& error);
    HMODULE nextHandle(bool dataFile, DWORD flags);

    sim::Machine& machine_;
    std::mutex mutex_;
    std::map<uintptr_t, std::shared_ptr<Module>> modules_;
    uintptr_t nextBase_ = 0x10000000;
};

// Reads the resources of a Windows path's file, only those `keep` names, without reading the rest
// of the file; null when it has none or is not a resource file. `exists`: the path names a
// file; `valid`: it is a resource file undamaged in what was read.
std::shared_ptr<const sim::ResourceFile> readResources(const std::wstring& path, sim::ResourceFile::Keep keep,
                                                       bool& exists, bool& valid);

} // namespace win32::modules
