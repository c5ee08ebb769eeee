/*
 * Keeps the process's modules by handle. Construction places the carried files, registers the
 * program at 0x00400000, and registers ntdll, kernel32 and user32 where the machine has them, all
 * resident. load first resolves a name through loadModule, outside the lock, to a file on the
 * machine's disk, to the machine's entry points, or to both. It then reuses an already loaded
 * module with the same path and the same data-file kind, raising its reference count, or else
 * gives the new module a fresh handle. release counts down and removes only non-resident modules.
 * The mutex guards the map.
 */
#include "ModuleTable.h"

#include "CarriedFiles.h"
#include "SystemLibraries.h"
#include "files/Paths.h"
#include "files/RangeFile.h"

#include <sim/Disk.h>
#include <sim/SystemProfile.h>
#include <sim/Text.h>
#include <sim/VendorLibraries.h>

#include <stdexcept>

namespace win32::modules {
namespace {

// Where Windows keeps its two always-loaded libraries, below 2^31 like every handle here.
const HMODULE kNtdll = reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x77000000));
const HMODULE kKernel32 = reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x76000000));
// Every program with windows has user32 loaded from its start.
const HMODULE kUser32 = reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x75000000));

std::wstring baseName(const std::wstring& path)
{
    // Both slash kinds count as separators; a name without either is returned whole.
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// "name" means "name.dll"; "name." means a file without an extension.
std::wstring withExtension(std::wstring name)
{
    // "shell32" becomes "shell32.dll", "readme." becomes "readme", and "x.ocx" is kept as it is.
    if (name.find(L'.') == std::wstring::npos)
        return name + L".dll";
    if (name.back() == L'.')
        name.pop_back();
    return name;
}

std::wstring folderOf(const std::wstring& path)
{
    // With no backslash, rfind gives npos and the whole path comes back unchanged.
    return path.substr(0, path.rfind(L'\\'));
}

// Places the files the running executable carries in the program's folder. A file that already
// holds the same bytes is left alone, so a second instance starting beside the first rewrites
// nothing the first may be reading.
void placeCarriedFiles(sim::Machine& machine, const std::wstring& programPath)
{
    // The function is a weak symbol, so its address is null in a build that does not define it.
    if (!monovue_carried_files)
        return;
    size_t count = 0;
    const CarriedFile* files = monovue_carried_files(&count);
    sim::Disk& disk = machine.component<sim::Disk>();
    for (size_t i = 0; i < count; ++i) {
        const std::wstring name = files[i].name;
        // An empty name stands for the program's own file, which is written at programPath itself.
        const std::wstring path = name.empty() ? programPath : folderOf(programPath) + L"\\" + name;
        const std::vector<uint8_t> bytes(files[i].bytes, files[i].bytes + files[i].size);
        // A file is written only when the disk's content differs; a failed write throws out of the
        // ModuleTable constructor.
        if (disk.readFile(path) != bytes && !disk.writeFile(path, bytes))
            throw std::runtime_error("cannot place the program's file " + sim::toUtf8(path));
    }
}

} // namespace

// A 32-bit Windows program's image is traditionally based here.
const HMODULE ModuleTable::kProgram = reinterpret_cast<HMODULE>(static_cast<ULONG_PTR>(0x00400000));

std::shared_ptr<const sim::ResourceFile> readResources(const std::wstring& path, sim::ResourceFile::Keep keep,
                                                       bool& exists, bool& valid)
{
    // exists reports whether the file could be opened. valid is true only when it also parses as a
    // resource file, so exists && !valid marks a damaged or foreign file.
    const files::RangeFile file(path);
    exists = file.isOpen();
    valid = false;
    if (!exists)
        return nullptr;
    auto parsed = sim::ResourceFile::read(
        file.size(), [&file](uint64_t offset, uint8_t* into, size_t count) { return file.read(offset, into, count); },
        keep);
    valid = parsed.has_value();
    return parsed ? std::make_shared<const sim::ResourceFile>(std::move(*parsed)) : nullptr;
}

ModuleTable::ModuleTable(sim::Machine& machine) : machine_(machine)
{
    // The machine's libraries are made available before the entry points are looked up below.
    provideSystemLibraries();
    sim::provideVendorLibraries();
    const sim::SystemProfile& profile = machine.component<sim::SystemProfile>();
    const std::wstring system = profile.folder(sim::KnownFolder::System);

    // The carried files are placed before the program's resources are read, so the read sees the
    // carried bytes.
    placeCarriedFiles(machine, profile.programPath());
    auto program = std::make_shared<Module>();
    program->handle = kProgram;
    program->path = profile.programPath();
    bool exists = false, valid = false;
    // exists and valid are ignored here: a program with no readable file still gets a module, with
    // null resources.
    program->resources = readResources(program->path, sim::ResourceFile::Keep::Everything, exists, valid);
    program->resident = true;
    modules_[reinterpret_cast<uintptr_t>(kProgram)] = program;

    // Each library is given a fixed handle and a path in the system folder from its entry points
    // alone; no file is read for it.
    for (const auto& [handle, name] : {std::pair{kNtdll, L"ntdll.dll"}, std::pair{kKernel32, L"kernel32.dll"},
                                       std::pair{kUser32, L"user32.dll"}}) {
        // A test may take a library off the machine before the program starts.
        std::optional<sim::EntryPoints> entries = machine.component<sim::Modules>().find(name);
        if (!entries)
            continue;
        auto library = std::make_shared<Module>();
        library->handle = handle;
        library->path = system + L"\\" + name;
        library->entries = std::move(entries);
        library->resident = true;
        modules_[reinterpret_cast<uintptr_t>(handle)] = library;
    }
}

ModuleTable& ModuleTable::current()
{
    return sim::Machine::current().component<ModuleTable>();
}

HMODULE ModuleTable::nextHandle(bool dataFile, DWORD flags)
{
    const uintptr_t base = nextBase_;
    // Handles step by 0x10000, which keeps the low bits free for the data-file mark.
    nextBase_ += 0x10000;
    // Data-file mappings are marked in their low bits, as Windows marks them.
    const uintptr_t mark = !dataFile ? 0 : (flags & LOAD_LIBRARY_AS_IMAGE_RESOURCE) ? 2 : 1;
    return reinterpret_cast<HMODULE>(base | mark);
}

std::shared_ptr<Module> ModuleTable::loadModule(const std::wstring& name, DWORD flags, DWORD& error)
{
    const bool dataFile = flags & (LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE |
                                   LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    const sim::SystemProfile& profile = machine_.component<sim::SystemProfile>();
    const std::wstring system = profile.folder(sim::KnownFolder::System);
    const bool hasPath = name.find_first_of(L"\\/") != std::wstring::npos;
    const std::wstring fileName = withExtension(baseName(name));

    // The file: the named path, or the search order of a plain name.
    std::vector<std::wstring> candidates;
    if (hasPath) {
        DWORD pathError = ERROR_SUCCESS;
        // An explicit path is resolved to a full path, but the file looked for is the normalised
        // base name in that folder, so "C:\x\foo" looks for C:\x\foo.dll.
        auto full = files::fullPath(name, pathError);
        if (!full) {
            error = pathError;
            return nullptr;
        }
        candidates.push_back(folderOf(*full) + L"\\" + fileName);
    } else {
        // The search order is the program's folder, the system folder, the Windows folder, then
        // the current directory. LOAD_LIBRARY_SEARCH_SYSTEM32 keeps only the system folder.
        if (!(flags & LOAD_LIBRARY_SEARCH_SYSTEM32))
            candidates.push_back(folderOf(profile.programPath()) + L"\\" + fileName);
        candidates.push_back(system + L"\\" + fileName);
        if (!(flags & LOAD_LIBRARY_SEARCH_SYSTEM32)) {
            candidates.push_back(profile.folder(sim::KnownFolder::Windows) + L"\\" + fileName);
            const std::wstring current = files::currentDirectory();
            // A root directory such as "C:\" already ends in a backslash, so none is added.
            candidates.push_back((current.back() == L'\\' ? current : current + L"\\") + fileName);
        }
    }

    auto module = std::make_shared<Module>();
    module->dataFile = dataFile;
    bool fileFound = false;
    bool fileValid = false;
    // The first candidate that exists wins even when it does not parse; the loop stops there, so
    // fileValid describes that file.
    for (const std::wstring& candidate : candidates) {
        bool exists = false;
        auto resources = readResources(candidate, sim::ResourceFile::Keep::Everything, exists, fileValid);
        if (exists) {
            fileFound = true;
            module->path = candidate;
            module->resources = std::move(resources);
            break;
        }
    }
    // Code libraries of the machine live in the system folder (or beside the program, for
    // vendor libraries shipped with it) whether or not a file stands for them on the disk.
    const bool inLibraryPlace =
        !hasPath || sim::equalsNoCase(folderOf(candidates.front()), system) ||
        (fileFound && sim::equalsNoCase(folderOf(module->path), folderOf(profile.programPath())));
    std::optional<sim::EntryPoints> entries =
        inLibraryPlace ? machine_.component<sim::Modules>().find(fileName) : std::nullopt;
    if (!fileFound && !entries) {
        error = ERROR_MOD_NOT_FOUND;
        return nullptr;
    }
    // A file that exists but does not parse fails only when the machine has no entry points under
    // that name either.
    if (fileFound && !fileValid && !entries) {
        error = ERROR_BAD_EXE_FORMAT;
        return nullptr;
    }
    // A library known only by its entry points gets a path in the system folder.
    if (!fileFound)
        module->path = system + L"\\" + fileName;
    // A data-file load keeps the resources but never the entry points.
    if (!dataFile)
        module->entries = std::move(entries);
    return module;
}

HMODULE ModuleTable::load(const std::wstring& name, DWORD flags, DWORD& error)
{
    if (name.empty()) {
        error = ERROR_INVALID_PARAMETER;
        return nullptr;
    }
    // The disk is read before the lock is taken, so only the map lookup and insertion run under
    // the mutex.
    auto module = loadModule(name, flags, error);
    if (!module)
        return nullptr;
    std::lock_guard guard(mutex_);
    for (auto& [handle, loaded] : modules_) {
        // Paths match case-insensitively, and the data-file kind must match too, so one library
        // loaded both as code and as data gets two handles.
        if (loaded->dataFile == module->dataFile && sim::equalsNoCase(loaded->path, module->path)) {
            ++loaded->references;
            return loaded->handle;
        }
    }
    module->handle = nextHandle(module->dataFile, flags);
    modules_[reinterpret_cast<uintptr_t>(module->handle)] = module;
    return module->handle;
}

bool ModuleTable::release(HMODULE handle)
{
    std::lock_guard guard(mutex_);
    const auto found = modules_.find(reinterpret_cast<uintptr_t>(handle));
    if (found == modules_.end())
        return false;
    // Resident modules are never erased, yet releasing them still succeeds.
    if (!found->second->resident && --found->second->references == 0)
        modules_.erase(found);
    return true;
}

std::shared_ptr<const Module> ModuleTable::find(HMODULE handle)
{
    std::lock_guard guard(mutex_);
    // A null handle stands for the program itself.
    const auto found = modules_.find(reinterpret_cast<uintptr_t>(handle ? handle : kProgram));
    return found == modules_.end() ? nullptr : found->second;
}

HMODULE ModuleTable::findLoaded(const std::wstring& name)
{
    const bool hasPath = name.find_first_of(L"\\/") != std::wstring::npos;
    const std::wstring fileName = withExtension(baseName(name));
    std::lock_guard guard(mutex_);
    for (const auto& [handle, module] : modules_) {
        // Data-file mappings are skipped, so only modules loaded as code are found by name.
        if (module->dataFile)
            continue;
        // With a path, the whole stored path must match case-insensitively; otherwise the stored
        // file name is compared with the normalised name, such as "foo" against "foo.dll".
        if (hasPath ? sim::equalsNoCase(module->path, name) : sim::equalsNoCase(baseName(module->path), fileName))
            return module->handle;
    }
    return nullptr;
}

} // namespace win32::modules
