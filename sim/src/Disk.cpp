#include "sim/Disk.h"

#include "DescribedImage.h"
#include "HostFile.h"
#include "ShortNames.h"
#include "sim/ResourceFile.h"
#include "sim/Installation.h"
#include "sim/SystemProfile.h"
#include "sim/Text.h"

#include <dirent.h>
#include <sstream>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cwctype>
#include <stdexcept>

namespace sim {
namespace {

// The parts of a normalised Windows path: the drive letter (lower case) and the names.
struct WindowsPath {
    char drive;
    std::vector<std::wstring> names;
};

std::optional<WindowsPath> splitPath(std::wstring_view path)
{
    if (path.size() < 2 || path[1] != L':' || !std::iswalpha(static_cast<wint_t>(path[0])) || path[0] > 0x7F)
        return std::nullopt;
    WindowsPath result{static_cast<char>(std::tolower(static_cast<int>(path[0]))), {}};
    size_t start = 2;
    while (start < path.size()) {
        if (path[start] != L'\\')
            return std::nullopt;
        size_t end = path.find(L'\\', start + 1);
        if (end == std::wstring_view::npos)
            end = path.size();
        const std::wstring_view name = path.substr(start + 1, end - start - 1);
        if (name.empty() && end == path.size())
            break; // a trailing backslash
        if (name.empty() || name == L"." || name == L".." || name.find(L'/') != std::wstring_view::npos)
            return std::nullopt;
        result.names.emplace_back(name);
        start = end;
    }
    return result;
}

// The names of a host folder's entries, "." and ".." left out; none when it cannot be read.
std::vector<std::string> entryNames(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string candidate = entry->d_name;
        if (candidate != "." && candidate != "..")
            names.push_back(candidate);
    }
    ::closedir(dir);
    return names;
}

// The entry of a host folder whose name equals `name` without regard to case.
std::optional<std::string> findNoCase(const std::filesystem::path& folder, const std::wstring& name)
{
    for (const std::string& candidate : entryNames(folder)) {
        if (equalsNoCase(fromUtf8(candidate), name))
            return candidate;
    }
    return std::nullopt;
}

// The entry of a host folder whose 8.3 short name is `name` (any case); only a name with a "~"
// can be one.
std::optional<std::string> findByShortName(const std::filesystem::path& folder, const std::wstring& name)
{
    if (name.find(L'~') == std::wstring::npos || !fitsShortForm(name))
        return std::nullopt;
    std::vector<std::wstring> names;
    for (const std::string& candidate : entryNames(folder))
        names.push_back(fromUtf8(candidate));
    for (const auto& [longName, shortName] : shortNamesOf(std::move(names))) {
        if (equalsNoCase(shortName, name))
            return toUtf8(longName);
    }
    return std::nullopt;
}

// The host path of a split Windows path below the disk's folder, each existing level found
// whatever its spelling; the first `foldersToMake` levels are made when missing. nullopt when the
// drive does not exist or a level to make cannot be. Host errors are answers here, never
// exceptions: a name Windows takes may be longer than the host allows for one name (255 bytes
// of UTF-8), and the host then finds nothing of that name and cannot make it.
std::optional<std::filesystem::path> resolveHostPath(const std::filesystem::path& disk, const WindowsPath& parts, size_t foldersToMake)
{
    std::filesystem::path host = disk / std::string(1, parts.drive);
    std::error_code error;
    if (!std::filesystem::is_directory(host, error))
        return std::nullopt;
    bool existing = true; // below a missing folder nothing can exist, nor below one just made
    for (size_t level = 0; level < parts.names.size(); ++level) {
        const std::wstring& name = parts.names[level];
        const std::string spelled = toUtf8(name);
        if (existing) {
            if (std::filesystem::exists(std::filesystem::symlink_status(host / spelled, error)))
                host /= spelled;
            else if (const auto found = findNoCase(host, name))
                host /= *found;
            else if (const auto named = findByShortName(host, name))
                host /= *named;
            else
                existing = false;
        }
        if (!existing)
            host /= spelled;
        if (level < foldersToMake) {
            // A folder another process made meanwhile may hold names of other spellings already.
            if (!existing && !std::filesystem::create_directory(host, error))
                existing = true;
            if (!std::filesystem::is_directory(host, error))
                return std::nullopt;
        }
    }
    return host;
}

VersionInfo describedVersion(const pugi::xml_node& node, bool library)
{
    VersionInfo version;
    version.fileType = library ? 2 : 1;
    const auto file = VersionInfo::parseVersion(node.attribute("file").as_string("0.0.0.0"));
    const auto product = VersionInfo::parseVersion(node.attribute("product").as_string(node.attribute("file").as_string("0.0.0.0")));
    if (!file || !product)
        throw std::runtime_error("machine description: a version must read like 1.2.3.4");
    version.fileVersion = *file;
    version.productVersion = *product;
    for (const pugi::xml_node& translation : node.children("translation")) {
        VersionInfo::StringTable table;
        table.language = static_cast<uint16_t>(std::strtoul(translation.attribute("language").as_string("0x0409"), nullptr, 0));
        table.codePage = static_cast<uint16_t>(std::strtoul(translation.attribute("code-page").as_string("1200"), nullptr, 0));
        for (const pugi::xml_node& text : translation.children("text"))
            table.strings.emplace_back(fromUtf8(text.attribute("name").value()), fromUtf8(text.child_value()));
        version.tables.push_back(std::move(table));
    }
    return version;
}

bool hasResources(const pugi::xml_node& file)
{
    return file.child("string") || file.child("icon") || file.child("cursor") || file.child("version");
}

std::vector<uint8_t> describedFile(const pugi::xml_node& file, const std::wstring& path)
{
    // A program's file keeps the description of what its process shows (Desktop::launchProgramFile).
    if (const pugi::xml_node program = file.child("program")) {
        std::ostringstream text;
        program.print(text, "", pugi::format_raw);
        const std::string bytes = text.str();
        return std::vector<uint8_t>(bytes.begin(), bytes.end());
    }
    if (!hasResources(file)) {
        const std::string text = file.child_value();
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    ResourceFile resources;
    for (const pugi::xml_node& text : file.children("string"))
        resources.addString(text.attribute("id").as_uint(), fromUtf8(text.child_value()));
    for (const pugi::xml_node& icon : file.children("icon"))
        resources.addIcon(icon.attribute("id").as_uint(), describedImage(icon));
    for (const pugi::xml_node& cursor : file.children("cursor"))
        resources.addCursor(cursor.attribute("id").as_uint(), describedImage(cursor));
    if (const pugi::xml_node version = file.child("version"))
        resources.setVersion(describedVersion(version, !equalsNoCase(path.substr(path.size() > 4 ? path.size() - 4 : 0), L".exe")));
    return resources.bytes();
}

} // namespace

Disk::Disk(Machine& machine) : disk_(machine.root() / "disk")
{
    // The marker is written last, so that a first boot cut short is done again in full.
    const std::filesystem::path marker = disk_ / "seeded";
    std::error_code error;
    if (!std::filesystem::exists(marker, error)) {
        std::filesystem::create_directories(disk_ / "c");
        seed(machine);
        if (!writeFileAtomically(marker, {}))
            throw std::runtime_error("cannot write " + marker.string());
        return;
    }
    updateInstalledFiles(machine);
}

void Disk::updateInstalledFiles(Machine& machine) const
{
    // A root made by another build holds that build's pages: as an installer does, every file of
    // the installation that is missing or differs is written anew; other files stay as they are.
    const SystemProfile& profile = machine.component<SystemProfile>();
    const std::wstring programFolder = profile.programPath().substr(0, profile.programPath().find_last_of(L'\\'));
    for (const InstalledFile& file : installationFiles()) {
        if (readFile(programFolder + L'\\' + file.path) != file.bytes)
            installFile(programFolder, file);
    }
}

void Disk::installFile(const std::wstring& programFolder, const InstalledFile& file) const
{
    const auto host = hostPathForWriting(programFolder + L'\\' + file.path);
    if (!host || !writeFileAtomically(*host, file.bytes))
        throw std::runtime_error("cannot install the program's file " + toUtf8(file.path));
}

std::optional<std::filesystem::path> Disk::hostPath(std::wstring_view windowsPath) const
{
    const auto parts = splitPath(windowsPath);
    if (!parts)
        return std::nullopt;
    return resolveHostPath(disk_, *parts, 0);
}

std::optional<std::filesystem::path> Disk::hostPathForWriting(std::wstring_view windowsPath) const
{
    const auto parts = splitPath(windowsPath);
    if (!parts || parts->names.empty())
        return std::nullopt;
    return resolveHostPath(disk_, *parts, parts->names.size() - 1);
}

bool Disk::writeFile(std::wstring_view windowsPath, const std::vector<uint8_t>& bytes) const
{
    const auto host = hostPathForWriting(windowsPath);
    return host && writeFileAtomically(*host, bytes);
}

std::optional<std::vector<uint8_t>> Disk::readFile(std::wstring_view windowsPath) const
{
    const auto host = hostPath(windowsPath);
    std::error_code error;
    if (!host || !std::filesystem::is_regular_file(*host, error))
        return std::nullopt;
    return readWholeFile(*host);
}

bool Disk::createFolders(std::wstring_view windowsPath) const
{
    // Each level finds an existing folder of another spelling; one walk makes the missing ones.
    const auto parts = splitPath(windowsPath);
    return parts && (parts->names.empty() || resolveHostPath(disk_, *parts, parts->names.size()));
}

std::optional<std::wstring> Disk::nameOnDisk(std::wstring_view windowsPath) const
{
    const auto parts = splitPath(windowsPath);
    if (!parts || parts->names.empty())
        return std::nullopt;
    const auto host = resolveHostPath(disk_, *parts, 0);
    std::error_code error;
    if (!host || !std::filesystem::exists(std::filesystem::symlink_status(*host, error)))
        return std::nullopt;
    return fromUtf8(host->filename().string());
}

bool Disk::exists(std::wstring_view windowsPath) const
{
    const auto host = hostPath(windowsPath);
    std::error_code error;
    return host && std::filesystem::exists(*host, error);
}

void Disk::failWritesAfter(std::optional<uint64_t> bytes)
{
    std::lock_guard guard(spaceLock_);
    spaceLeft_ = bytes;
}

uint64_t Disk::admitWrite(uint64_t wanted)
{
    std::lock_guard guard(spaceLock_);
    const uint64_t taken = spaceLeft_ ? std::min(wanted, *spaceLeft_) : wanted;
    if (spaceLeft_)
        *spaceLeft_ -= taken;
    written_ += taken;
    return taken;
}

uint64_t Disk::bytesWritten()
{
    std::lock_guard guard(spaceLock_);
    return written_;
}

void Disk::seed(Machine& machine) const
{
    const SystemProfile& profile = machine.component<SystemProfile>();
    static constexpr KnownFolder kStandardFolders[] = {
        KnownFolder::Windows,       KnownFolder::System,         KnownFolder::ProgramFilesNative,
        KnownFolder::ProgramFiles,  KnownFolder::CommonAppData,  KnownFolder::RoamingAppData,
        KnownFolder::LocalAppData,  KnownFolder::Desktop,        KnownFolder::Documents,
        KnownFolder::Startup,       KnownFolder::Temp};
    for (KnownFolder folder : kStandardFolders) {
        if (!createFolders(profile.folder(folder)))
            throw std::runtime_error("cannot create the machine's folder " + toUtf8(profile.folder(folder)));
    }

    // The installation, before the description's files, which may replace any of them.
    const std::wstring programFolder = profile.programPath().substr(0, profile.programPath().find_last_of(L'\\'));
    for (const InstalledFile& file : installationFiles())
        installFile(programFolder, file);

    // Descriptions built from another one may add a section of their own: every one counts.
    bool programDescribed = false;
    for (const pugi::xml_node& disk : machine.description().children("disk")) {
        for (const pugi::xml_node& folder : disk.children("folder")) {
            const std::wstring path = fromUtf8(folder.attribute("path").value());
            if (!createFolders(path))
                throw std::runtime_error("machine description: cannot create the folder \"" + toUtf8(path) + "\"");
        }
        for (const pugi::xml_node& file : disk.children("file")) {
            const std::wstring path = fromUtf8(file.attribute("path").value());
            if (!writeFile(path, describedFile(file, path)))
                throw std::runtime_error("machine description: cannot write the file \"" + toUtf8(path) + "\"");
            programDescribed = programDescribed || equalsNoCase(path, profile.programPath());
        }
    }
    // The program's own file exists on every machine, even when the description says nothing of it.
    if (!programDescribed && !writeFile(profile.programPath(), ResourceFile().bytes()))
        throw std::runtime_error("cannot write the program's file " + toUtf8(profile.programPath()));
}

} // namespace sim
