/*
 * Keeps the machine's registry tree in memory and on disk, as a snapshot file plus a journal of
 * later changes, shared between processes through a lock file. Every read or change first calls
 * loadIfChanged, which reloads the snapshot when its stamp differs and then replays only the
 * journal bytes not yet applied. change appends the recorded changes as one journal entry, while
 * save and modify write a whole snapshot under a fresh tag and start an empty journal bound to it.
 * The constructor clears leftover temporary files and then loads the registry, or seeds it from
 * the machine description, before writing the display devices' entries.
 */
#include "sim/Registry.h"

#include "HostFile.h"
#include "RegistryFile.h"
#include "RegistryJournal.h"
#include "RegistryValueData.h"
#include "sim/Displays.h"
#include "sim/SystemProfile.h"
#include "sim/Text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <random>
#include <stdexcept>

namespace sim {
namespace {

// 100-ns intervals between 1601 and 1970.
constexpr uint64_t kFileTimeOf1970 = 116444736000000000ull;
// A journal up to this size is never worth a new snapshot, however small the registry.
constexpr uint64_t kCompactAfterBytes = 512 * 1024;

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

// Little-endian: 0x12345678 gives 78 56 34 12.
std::vector<uint8_t> dwordBytes(uint32_t value)
{
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
            static_cast<uint8_t>(value >> 24)};
}

// nullopt for empty text, a leading minus (which strtoull would wrap to a huge value), overflow,
// trailing characters or a value above maximum. Base 0 reads 0x10 as 16 and 010 as 8.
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

// An exact, case-sensitive match against the type names the machine description uses.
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

// Turns a value's text into its stored bytes, or nullopt when the text does not fit the type. Only
// REG_MULTI_SZ uses every line; the other types read the first line, or empty text when there are
// no lines.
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
        // Two more zero bytes close the list; with no lines the list is four zero bytes.
        bytes.insert(bytes.end(), {0, 0});
        if (lines.empty())
            bytes.insert(bytes.end(), {0, 0});
        return bytes;
    }
    case kRegDword:
    case kRegDwordBigEndian: {
        // The 0xFFFFFFFF limit rejects wider numbers rather than cutting them. 0x01020304 gives 04
        // 03 02 01, which the big-endian type reverses to 01 02 03 04.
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
        // pending holds a byte's first digit until its second arrives: "0a ff" and "0aff" both
        // give 0A FF, "a ff" fails because a separator falls inside a byte, and a lone last digit
        // fails below.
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
    std::error_code error; // a folder that cannot be made fails the first save, reported below
    std::filesystem::create_directories(folder, error);
    file_ = folder / "registry.dat";
    journalFile_ = folder / "registry.log";
    lockFile_ = folder / "registry.lock";

    std::lock_guard guard(mutex_);
    // Taken with true, as change takes it, so no other process writes while the folder is cleaned
    // and the registry is loaded or seeded.
    FileLock lock(lockFile_, true);
    // A process that died while saving leaves its temporary file; nobody else writes while we
    // hold the lock, so every one of them is such a leftover.
    for (std::filesystem::directory_iterator entry(folder, error), done; !error && entry != done;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.rfind("registry.dat.tmp-", 0) == 0 || name.rfind("registry.log.tmp-", 0) == 0) {
            std::error_code ignored;
            std::filesystem::remove(entry->path(), ignored);
        }
    }
    // loadIfChanged leaves loaded_ empty when the snapshot cannot be decoded, which tells a
    // damaged file apart from a missing one.
    const bool present = stampOf(file_).has_value();
    if (present)
        loadIfChanged();
    if (present && !loaded_) {
        // A damaged registry is kept aside for inspection and the machine starts from its description.
        std::filesystem::path aside = file_;
        aside += ".damaged";
        std::error_code ignored;
        std::filesystem::rename(file_, aside, ignored);
        machine.debugOutput().write(L"registry: " + fromUtf8(file_.string()) +
                                    L" is damaged; kept as .damaged, seeded anew from the description\n");
    }
    // Both a missing and a damaged snapshot are seeded, and either way a full save follows.
    const bool seeded = !loaded_;
    if (seeded)
        seed(machine);
    // Like Windows' device manager at boot: the entries of the display devices as they are now.
    // A malformed displays section is reported where the displays are used; the registry works on.
    bool devicesChanged = false;
    try {
        // writeRegistryEntries edits root_ directly and reports whether anything changed, so an
        // unchanged device list costs no save.
        devicesChanged = machine.component<Displays>().writeRegistryEntries(root_, *this);
    } catch (const std::runtime_error& error) {
        machine.debugOutput().write(L"registry: no display devices: " + fromUtf8(error.what()) + L"\n");
    }
    // A failed save here aborts construction, while later failed changes only return false.
    if ((seeded || devicesChanged) && !save())
        throw std::runtime_error("cannot write the machine's registry " + file_.string());
}

// The generator and its mutex are static, shared by every Registry in the process; the ids also
// serve as snapshot tags. Setting the low bit makes each result odd, so it is never 0, the tag an
// untagged snapshot reads with.
uint64_t Registry::newKeyId()
{
    static std::mt19937_64 generator{std::random_device{}()};
    static std::mutex generatorMutex;
    std::lock_guard guard(generatorMutex);
    return generator() | 1; // never 0
}

uint64_t Registry::now() const
{
    // Milliseconds times 10000 are 100-ns intervals; adding the 1970 offset, unixMs 1000 gives
    // 116444736010000000.
    return static_cast<uint64_t>(machine_.clock().unixMs()) * 10000 + kFileTimeOf1970;
}

// Inode, modification time in nanoseconds and size together stand for one version of the file, and
// a difference in any of them counts as a change. nullopt when stat fails, as for a missing file.
std::optional<Registry::Stamp> Registry::stampOf(const std::filesystem::path& file)
{
    struct stat info{};
    if (::stat(file.c_str(), &info) != 0)
        return std::nullopt;
    return Stamp{static_cast<uint64_t>(info.st_ino), int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec,
                 static_cast<uint64_t>(info.st_size)};
}

// With no snapshot on disk, loaded_ is cleared and root_ is left as it was. A changed stamp
// reloads the snapshot, which also resets the journal state; an unchanged stamp keeps the tree and
// reads only newer journal bytes.
void Registry::loadIfChanged()
{
    const std::optional<Stamp> stamp = stampOf(file_);
    if (!stamp) {
        loaded_.reset();
        return;
    }
    if ((!loaded_ || *loaded_ != *stamp) && !loadSnapshot(*stamp))
        return;
    // A false from readJournal means the tree holds entries of a journal that has since been
    // replaced, so the snapshot is read again and the new journal is replayed from its start.
    if (!readJournal() && loadSnapshot(*stamp))
        readJournal();
}

bool Registry::loadSnapshot(const Stamp& stamp)
{
    // On failure root_, tag_ and the journal state stay as they were; only loaded_ is cleared, so
    // the next call tries again.
    const auto bytes = readWholeFile(file_);
    auto snapshot = bytes ? decodeRegistry(*bytes) : std::nullopt;
    if (!snapshot) {
        loaded_.reset();
        return false;
    }
    root_ = std::move(snapshot->root);
    tag_ = snapshot->tag;
    snapshotSize_ = bytes->size();
    loaded_ = stamp;
    // A fresh state makes the next readJournal start at the header, because a freshly loaded tree
    // holds no journal entries.
    journal_ = JournalState{};
    return true;
}

// Replays the journal entries that root_ does not hold yet. Returns false only when root_ already
// holds entries of a journal that is now gone or replaced, so the caller must reload the snapshot
// first.
bool Registry::readJournal()
{
    const int fd = ::open(journalFile_.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info{};
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        if (fd >= 0)
            ::close(fd);
        // A missing journal matters only if entries past its header were already applied.
        const bool heldEntries = journal_.end > kJournalHeaderSize;
        journal_ = JournalState{};
        return !heldEntries;
    }
    const auto size = static_cast<uint64_t>(info.st_size);
    std::vector<uint8_t> bytes;
    // Reads from offset up to the size fstat gave, retrying on EINTR and stopping at end of file
    // or on an error; bytes keeps only what arrived.
    auto readFrom = [&](uint64_t offset) {
        bytes.resize(size > offset ? size - offset : 0);
        size_t got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::pread(fd, bytes.data() + got, bytes.size() - got, static_cast<off_t>(offset + got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        bytes.resize(got);
    };
    // A journal that named another snapshot is looked at again whole: a writer may have started
    // this snapshot's journal since, and the host may have given it the old one's inode.
    if (static_cast<uint64_t>(info.st_ino) != journal_.inode || !journal_.matches) {
        if (journal_.end > kJournalHeaderSize) {
            ::close(fd); // the tree holds entries of a journal that was replaced
            return false;
        }
        uint8_t header[kJournalHeaderSize] = {};
        const bool whole = ::pread(fd, header, sizeof header, 0) == static_cast<ssize_t>(sizeof header);
        const auto tag = whole ? journalTag(header, sizeof header) : std::nullopt;
        // A short or foreign header gives no tag and so no match; end starts just past the header,
        // and fileSize holds the whole length.
        journal_ = JournalState{static_cast<uint64_t>(info.st_ino), tag && *tag == tag_, kJournalHeaderSize, size};
        // A journal of another snapshot is not applied; matches stays false, so the next append
        // overwrites it with this snapshot's header.
        if (!journal_.matches) {
            ::close(fd);
            return true;
        }
        readFrom(kJournalHeaderSize);
    } else {
        // fileSize is kept so that appendToJournal can tell how many bytes past end belong to an
        // entry that was cut short.
        journal_.fileSize = size;
        if (size <= journal_.end) {
            ::close(fd);
            return true;
        }
        readFrom(journal_.end);
    }
    ::close(fd);
    const JournalReplay replay = replayJournal(root_, bytes.data(), bytes.size());
    // consumed counts only whole entries whose hash checked, so a partly written last entry is
    // read again next time instead of being passed over.
    journal_.end += replay.consumed;
    if (replay.skipped)
        machine_.debugOutput().write(L"registry: " + std::to_wstring(replay.skipped) + L" changes in " +
                                     fromUtf8(journalFile_.string()) + L" name keys that are not there; left out\n");
    return true;
}

void Registry::reloadFromDisk()
{
    // Clearing loaded_ forces a decode even when the stamp has not changed, throwing away whatever
    // root_ holds.
    loaded_.reset();
    loadIfChanged();
}

// Appends one entry at journal_.end, which the loadIfChanged before each change has brought up to
// date.
bool Registry::appendToJournal(const std::vector<uint8_t>& records)
{
    if (!journal_.matches) {
        // No journal for this snapshot yet, or one left from an older snapshot: start it.
        if (!writeFileAtomically(journalFile_, journalHeader(tag_)))
            return false;
        const auto stamp = stampOf(journalFile_);
        if (!stamp)
            return false;
        // inode and end are set as readJournal would find them, so the next read does not take
        // this journal for a replaced one.
        journal_ = JournalState{stamp->inode, true, kJournalHeaderSize, kJournalHeaderSize};
    }
    const int fd = ::open(journalFile_.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Bytes past end failed their size or hash check when they were read; the truncate below cuts
    // them off before the new entry goes in.
    if (journal_.fileSize > journal_.end) {
        machine_.debugOutput().write(L"registry: " + std::to_wstring(journal_.fileSize - journal_.end) +
                                     L" bytes of a change cut short dropped from the end of " +
                                     fromUtf8(journalFile_.string()) + L"\n");
    }
    const std::vector<uint8_t> entry = journalEntry(records);
    bool written = ::ftruncate(fd, static_cast<off_t>(journal_.end)) == 0;
    // A partial write continues where it stopped and EINTR is retried; a return of 0 or less ends
    // the loop as a failure.
    for (size_t done = 0; written && done < entry.size();) {
        const ssize_t n = ::pwrite(fd, entry.data() + done, entry.size() - done, static_cast<off_t>(journal_.end + done));
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        done += written ? static_cast<size_t>(n) : 0;
    }
    if (!written) {
        // What part of the entry went in must not be read as a change.
        if (::ftruncate(fd, static_cast<off_t>(journal_.end)) != 0)
            journal_.fileSize = journal_.end + entry.size();
        ::close(fd);
        return false;
    }
    ::close(fd);
    // end and fileSize now agree, so the next read finds nothing new unless another writer
    // appended.
    journal_.end += entry.size();
    journal_.fileSize = journal_.end;
    return true;
}

// Writes the whole tree as a new snapshot under a fresh tag, then starts an empty journal bound to
// it. Returns true once the snapshot is written, even when the journal header is not.
bool Registry::save()
{
    // Every save holds the machine's lock, so the file now holds the tree in memory: only its
    // stamp is taken, not its content read back and decoded again.
    const uint64_t tag = newKeyId();
    const std::vector<uint8_t> bytes = encodeRegistry(root_, tag);
    if (!writeFileAtomically(file_, bytes)) {
        // Clearing loaded_ makes the next loadIfChanged decode whatever the file holds rather than
        // trusting the tree.
        loaded_.reset();
        return false;
    }
    loaded_ = stampOf(file_);
    tag_ = tag;
    snapshotSize_ = bytes.size();
    // The old journal names the old snapshot and is ignored from now on; without a new one the
    // next change starts it.
    journal_ = JournalState{};
    // If this write fails, journal_ stays unmatched, so the next change writes the header through
    // appendToJournal.
    if (writeFileAtomically(journalFile_, journalHeader(tag))) {
        if (const auto stamp = stampOf(journalFile_))
            journal_ = JournalState{stamp->inode, true, kJournalHeaderSize, kJournalHeaderSize};
    }
    return true;
}

// Runs reader under the mutex and the lock taken with false, after the tree is brought up to date;
// the reference is good only inside the call, since a later load replaces root_.
void Registry::read(const std::function<void(const RegistryKey& root)>& reader)
{
    std::lock_guard guard(mutex_);
    FileLock lock(lockFile_, false);
    loadIfChanged();
    reader(root_);
}

// Runs writer on the live tree and saves what it records in changes. Returns false when the writer
// declines, when refuseChanges_ is set or when nothing could be written; a failed save puts the
// tree back.
bool Registry::change(const std::function<bool(RegistryKey& root, RegistryChanges& changes)>& writer)
{
    std::lock_guard guard(mutex_);
    FileLock lock(lockFile_, true);
    loadIfChanged();
    // Without a snapshot read (a registry that could not be read) the whole tree is written, and
    // a failure has no file to go back to.
    std::optional<RegistryKey> before;
    if (!loaded_)
        before = root_;
    RegistryChanges changes;
    if (!writer(root_, changes))
        return false;
    // A loaded snapshot with recorded changes gets one journal entry; otherwise, including a
    // writer that recorded nothing, a whole snapshot is written.
    const bool saved =
        !refuseChanges_ && (loaded_ && !changes.empty() ? appendToJournal(changes.records()) : save());
    if (!saved) {
        if (before)
            root_ = std::move(*before);
        else
            reloadFromDisk(); // the files still hold the registry before the change
        return false;
    }
    // Once the journal outgrows the snapshot, replaying it costs more than reading a new snapshot:
    // writing one now keeps every save's cost, counted over the changes, proportional to them.
    if (journal_.end > std::max<uint64_t>(kCompactAfterBytes, snapshotSize_) && !save())
        machine_.debugOutput().write(L"registry: cannot write " + fromUtf8(file_.string()) +
                                     L" anew; the changes stay in its journal\n");
    return true;
}

// Like change, but it always writes a whole snapshot and keeps a copy of the tree to put back if
// the save fails.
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

// The first part may be any hive spelling that hiveName knows, and it is rewritten to the root
// child's name. nullopt for an unknown hive or a missing key or value; the value is copied out
// before the lock is released.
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
    // Starts from an empty tree; every key made here shares one last write time and gets its own
    // id.
    root_ = RegistryKey{};
    const uint64_t time = now();
    // Walks a path from the root, making any missing keys on the way, and returns the last one.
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
    // Version 10 and later report 6.3 here, with the real numbers in the two DWORDs below; earlier
    // versions report major.minor, such as 6.1.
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
                // A value without a type attribute is REG_SZ; REG_MULTI_SZ takes each string child
                // as a line, and other types take the element's own text.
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
    // Only key elements directly under registry are read, and each path must begin with a hive.
    // These runtime_errors leave the constructor, because seed runs outside its try.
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
