#include "sim/Registry.h"

#include "HostFile.h"
#include "RegistryFile.h"
#include "RegistryValueData.h"
#include "sim/Displays.h"
#include "sim/SystemProfile.h"
#include "sim/Text.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <random>
#include <stdexcept>

namespace sim {
namespace {

// 100-ns intervals between 1601 and 1970.
constexpr uint64_t kFileTimeOf1970 = 116444736000000000ull;

std::vector<std::wstring> splitKeyPath(std::wstring_view path)
{
    std::vector<std::wstring> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(L'\\', start);
        if (end == std::wstring_view::npos)
            end = path.size();
        if (end > start)
            parts.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// "HKLM" and "HKEY_LOCAL_MACHINE" (any case) to the hive's name under the root.
std::optional<std::wstring_view> hiveName(std::wstring_view text)
{
    if (equalsNoCase(text, L"HKLM") || equalsNoCase(text, Registry::kLocalMachine))
        return Registry::kLocalMachine;
    if (equalsNoCase(text, L"HKCU") || equalsNoCase(text, Registry::kCurrentUser))
        return Registry::kCurrentUser;
    return std::nullopt;
}

std::vector<uint8_t> dwordBytes(uint32_t value)
{
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

std::optional<uint64_t> parseNumber(const std::wstring& text, uint64_t maximum)
{
    const std::string narrow = toUtf8(text);
    if (narrow.empty() || narrow[0] == '-')
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(narrow.c_str(), &end, 0);
    if (errno || *end || value > maximum)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<uint32_t> Registry::typeFromName(std::string_view name)
{
    static const std::pair<std::string_view, uint32_t> kTypes[] = {
        {"REG_NONE", kRegNone},     {"REG_SZ", kRegSz},           {"REG_EXPAND_SZ", kRegExpandSz},
        {"REG_BINARY", kRegBinary}, {"REG_DWORD", kRegDword},     {"REG_DWORD_BIG_ENDIAN", kRegDwordBigEndian},
        {"REG_MULTI_SZ", kRegMultiSz}, {"REG_QWORD", kRegQword}};
    for (const auto& [text, type] : kTypes) {
        if (text == name)
            return type;
    }
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> Registry::dataFromText(uint32_t type, const std::vector<std::wstring>& lines)
{
    const std::wstring first = lines.empty() ? std::wstring() : lines.front();
    switch (type) {
    case kRegSz:
    case kRegExpandSz:
        return stringData(first);
    case kRegMultiSz: {
        std::vector<uint8_t> bytes;
        for (const std::wstring& line : lines) {
            const std::vector<uint8_t> one = stringData(line);
            bytes.insert(bytes.end(), one.begin(), one.end());
        }
        bytes.insert(bytes.end(), {0, 0});
        if (lines.empty())
            bytes.insert(bytes.end(), {0, 0});
        return bytes;
    }
    case kRegDword:
    case kRegDwordBigEndian: {
        const auto number = parseNumber(first, 0xFFFFFFFFull);
        if (!number)
            return std::nullopt;
        std::vector<uint8_t> bytes = dwordBytes(static_cast<uint32_t>(*number));
        if (type == kRegDwordBigEndian)
            std::reverse(bytes.begin(), bytes.end());
        return bytes;
    }
    case kRegQword: {
        const auto number = parseNumber(first, UINT64_MAX);
        if (!number)
            return std::nullopt;
        std::vector<uint8_t> bytes(8);
        for (int i = 0; i < 8; ++i)
            bytes[i] = static_cast<uint8_t>(*number >> (8 * i));
        return bytes;
    }
    default: {
        // Hexadecimal bytes, separated by blanks or commas as one likes.
        std::vector<uint8_t> bytes;
        int pending = -1;
        for (wchar_t c : first) {
            int digit = -1;
            if (c >= L'0' && c <= L'9')
                digit = c - L'0';
            else if (c >= L'a' && c <= L'f')
                digit = c - L'a' + 10;
            else if (c >= L'A' && c <= L'F')
                digit = c - L'A' + 10;
            else if (c == L' ' || c == L',' || c == L'\n' || c == L'\t' || c == L'\r') {
                if (pending >= 0)
                    return std::nullopt;
                continue;
            } else {
                return std::nullopt;
            }
            if (pending < 0) {
                pending = digit;
            } else {
                bytes.push_back(static_cast<uint8_t>(pending * 16 + digit));
                pending = -1;
            }
        }
        if (pending >= 0)
            return std::nullopt;
        return bytes;
    }
    }
}

Registry::Registry(Machine& machine) : machine_(machine)
{
    const std::filesystem::path folder = machine.root() / "registry";
    std::filesystem::create_directories(folder);
    file_ = folder / "registry.dat";
    lockFile_ = folder / "registry.lock";

    std::lock_guard guard(mutex_);
    FileLock lock(lockFile_, true);
    // A process that died while saving leaves its temporary file; nobody else writes while we
    // hold the lock, so every one of them is such a leftover.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("registry.dat.tmp-", 0) == 0) {
            std::error_code ignored;
            std::filesystem::remove(entry.path(), ignored);
        }
    }
    if (std::filesystem::exists(file_))
        loadIfChanged();
    if (std::filesystem::exists(file_) && !loaded_) {
        // A damaged registry is kept aside for inspection and the machine starts from its description.
        std::filesystem::path aside = file_;
        aside += ".damaged";
        std::error_code ignored;
        std::filesystem::rename(file_, aside, ignored);
        machine.debugOutput().write(L"registry: " + fromUtf8(file_.string()) +
                                    L" is damaged; kept as .damaged, seeded anew from the description\n");
    }
    const bool seeded = !loaded_;
    if (seeded)
        seed(machine);
    // Like Windows' device manager at boot: the entries of the display devices as they are now.
    // A malformed displays section is reported where the displays are used; the registry works on.
    bool devicesChanged = false;
    try {
        devicesChanged = machine.component<Displays>().writeRegistryEntries(root_, *this);
    } catch (const std::runtime_error& error) {
        machine.debugOutput().write(L"registry: no display devices: " + fromUtf8(error.what()) + L"\n");
    }
    if ((seeded || devicesChanged) && !save())
        throw std::runtime_error("cannot write the machine's registry " + file_.string());
}

uint64_t Registry::newKeyId()
{
    static std::mt19937_64 generator{std::random_device{}()};
    static std::mutex generatorMutex;
    std::lock_guard guard(generatorMutex);
    return generator() | 1; // never 0
}

uint64_t Registry::now() const
{
    return static_cast<uint64_t>(machine_.clock().unixMs()) * 10000 + kFileTimeOf1970;
}

std::optional<Registry::Stamp> Registry::stampOf() const
{
    struct stat info{};
    if (::stat(file_.c_str(), &info) != 0)
        return std::nullopt;
    return Stamp{static_cast<uint64_t>(info.st_ino), int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec,
                 static_cast<uint64_t>(info.st_size)};
}

void Registry::loadIfChanged()
{
    const std::optional<Stamp> stamp = stampOf();
    if (!stamp) {
        loaded_.reset();
        return;
    }
    if (loaded_ && *loaded_ == *stamp)
        return;
    const auto bytes = readWholeFile(file_);
    auto tree = bytes ? decodeRegistry(*bytes) : std::nullopt;
    if (!tree) {
        loaded_.reset();
        return;
    }
    root_ = std::move(*tree);
    loaded_ = *stamp;
}

bool Registry::save()
{
    // Every change saves the whole hive, where the machine's other processes read it. Every save
    // holds the machine's lock, so the file now holds the tree in memory: only its stamp is taken,
    // not its content read back and decoded again.
    if (!writeFileAtomically(file_, encodeRegistry(root_))) {
        loaded_.reset();
        return false;
    }
    loaded_ = stampOf();
    return true;
}

void Registry::read(const std::function<void(const RegistryKey& root)>& reader)
{
    std::lock_guard guard(mutex_);
    FileLock lock(lockFile_, false);
    loadIfChanged();
    reader(root_);
}

bool Registry::modify(const std::function<bool(RegistryKey& root)>& writer)
{
    std::lock_guard guard(mutex_);
    FileLock lock(lockFile_, true);
    loadIfChanged();
    const RegistryKey before = root_;
    if (!writer(root_))
        return false;
    if (save())
        return true;
    root_ = before;
    return false;
}

std::optional<RegistryValue> Registry::value(std::wstring_view keyPath, std::wstring_view name)
{
    std::vector<std::wstring> parts = splitKeyPath(keyPath);
    if (parts.empty())
        return std::nullopt;
    const auto hive = hiveName(parts.front());
    if (!hive)
        return std::nullopt;
    parts.front() = std::wstring(*hive);
    std::optional<RegistryValue> result;
    read([&](const RegistryKey& root) {
        const RegistryKey* key = &root;
        for (const std::wstring& part : parts) {
            key = key->child(part);
            if (!key)
                return;
        }
        if (const RegistryValue* found = key->value(name))
            result = *found;
    });
    return result;
}

void Registry::seed(Machine& machine)
{
    root_ = RegistryKey{};
    const uint64_t time = now();
    auto path = [&](std::wstring_view keyPath) -> RegistryKey& {
        RegistryKey* key = &root_;
        for (const std::wstring& part : splitKeyPath(keyPath))
            key = &key->childOrNew(part, newKeyId(), time);
        return *key;
    };

    // What every Windows installation has, from the machine's profile.
    const SystemProfile& profile = machine.component<SystemProfile>();
    const SystemProfile::WindowsVersion& windows = profile.windows();
    path(L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run");
    path(L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
    path(L"HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control");
    RegistryKey& current = path(L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion");
    const std::wstring build = std::to_wstring(windows.build);
    current.setValue(L"CurrentBuild", kRegSz, stringData(build));
    current.setValue(L"CurrentBuildNumber", kRegSz, stringData(build));
    current.setValue(L"CurrentVersion", kRegSz,
                     stringData(windows.major >= 10 ? L"6.3"
                                                             : std::to_wstring(windows.major) + L"." +
                                                                   std::to_wstring(windows.minor)));
    if (windows.major >= 10) {
        current.setValue(L"CurrentMajorVersionNumber", kRegDword, dwordBytes(windows.major));
        current.setValue(L"CurrentMinorVersionNumber", kRegDword, dwordBytes(windows.minor));
    }
    // Windows 11 still names itself "Windows 10" here; programs tell them apart by the build.
    current.setValue(L"ProductName", kRegSz, stringData(windows.major >= 10 ? L"Windows 10 Pro" : L"Windows"));

    // The description's keys and values.
    std::function<void(const pugi::xml_node&, RegistryKey&)> fill = [&](const pugi::xml_node& node, RegistryKey& key) {
        for (const pugi::xml_node& child : node.children()) {
            const std::string element = child.name();
            if (element == "key") {
                RegistryKey* sub = &key;
                for (const std::wstring& part : splitKeyPath(fromUtf8(child.attribute("path").value())))
                    sub = &sub->childOrNew(part, newKeyId(), time);
                fill(child, *sub);
            } else if (element == "value") {
                const std::string typeName = child.attribute("type").as_string("REG_SZ");
                const auto type = typeFromName(typeName);
                if (!type)
                    throw std::runtime_error("machine description: registry value type \"" + typeName + "\" is unknown");
                std::vector<std::wstring> lines;
                if (*type == kRegMultiSz) {
                    for (const pugi::xml_node& line : child.children("string"))
                        lines.push_back(fromUtf8(line.child_value()));
                } else {
                    lines.push_back(fromUtf8(child.child_value()));
                }
                auto data = dataFromText(*type, lines);
                if (!data)
                    throw std::runtime_error("machine description: registry value \"" +
                                             std::string(child.attribute("name").value()) + "\" does not fit " +
                                             typeName);
                key.setValue(fromUtf8(child.attribute("name").value()), *type, std::move(*data));
            }
        }
    };
    for (const pugi::xml_node& key : machine.description().child("registry").children("key")) {
        std::vector<std::wstring> parts = splitKeyPath(fromUtf8(key.attribute("path").value()));
        const auto hive = parts.empty() ? std::nullopt : hiveName(parts.front());
        if (!hive)
            throw std::runtime_error("machine description: registry key \"" + std::string(key.attribute("path").value()) +
                                     "\" must start with HKLM or HKCU");
        RegistryKey* target = &root_.childOrNew(*hive, newKeyId(), time);
        for (size_t i = 1; i < parts.size(); ++i)
            target = &target->childOrNew(parts[i], newKeyId(), time);
        fill(key, *target);
    }
}

} // namespace sim
