// How the registry saves a change: appended to its journal, so that a change to a large
// registry writes what it changed and not the registry; the journal folded into a new snapshot
// once it outgrows the old one; changes cut short by a crash dropped whole; and another process
// seeing every change, also across a new snapshot.
#include "support/MachineTest.h"

#include <windows.h>

#include <sim/DebugOutput.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// Every test in this file works under this key below HKEY_CURRENT_USER, and SetUp opens it into
// key_.
const wchar_t kJournalTestKey[] = L"Software\\Vellmark\\TAVO Monovue";

// Identifies one version of a file on disk by its inode, size and modification time in
// nanoseconds. When two states compare equal, the file was neither replaced nor rewritten in
// between.
struct FileState {
    uint64_t inode = 0;
    uint64_t size = 0;
    int64_t modifiedNs = 0;
    bool operator==(const FileState&) const = default;
};

class RegistryJournalTest : public test::MachineTest {
protected:
    // The handle created here is what the tests write through. If the key cannot be created, the
    // test stops before its body runs.
    void SetUp() override
    {
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kJournalTestKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override { closeKey(); }
    // Sets key_ to null after closing it, so a second call does nothing. Tests call it before a
    // restart, and TearDown then finds nothing left to close.
    void closeKey()
    {
        if (key_)
            RegCloseKey(key_);
        key_ = nullptr;
    }

    // The registry's files live in the "registry" directory under the machine's root.
    std::filesystem::path file(const char* name) { return machine().root() / "registry" / name; }
    // Returns an all-zero state when stat fails, so a missing file compares equal to another
    // missing file. The time is seconds times 10^9 plus nanoseconds; for example, 2 s and 5 ns
    // give 2000000005.
    FileState state(const char* name)
    {
        struct stat info{};
        if (::stat(file(name).c_str(), &info) != 0)
            return {};
        return {static_cast<uint64_t>(info.st_ino), static_cast<uint64_t>(info.st_size),
                int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec};
    }

    // Stores a REG_DWORD of exactly sizeof(DWORD) bytes and returns the registry's status
    // unchanged.
    static LONG setDword(HKEY key, const std::wstring& name, DWORD value)
    {
        return RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }
    // Builds size bytes of fill and stores them as REG_BINARY. The size is cast to DWORD for the
    // call.
    static LONG setBlob(HKEY key, const std::wstring& name, size_t size, BYTE fill)
    {
        const std::vector<BYTE> blob(size, fill);
        return RegSetValueExW(key, name.c_str(), 0, REG_BINARY, blob.data(), DWORD(blob.size()));
    }
    // Reads the value by its full path below HKEY_CURRENT_USER, restricted to REG_DWORD. It yields
    // nullopt on any failure: a missing key, a missing value or another type.
    static std::optional<DWORD> dword(const std::wstring& keyPath, const std::wstring& name)
    {
        DWORD value = 0;
        DWORD size = sizeof value;
        if (RegGetValueW(HKEY_CURRENT_USER, keyPath.c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr, &value, &size) !=
            ERROR_SUCCESS)
            return std::nullopt;
        return value;
    }

    // True when any line of the machine's debug output contains text as a substring.
    bool logged(const std::wstring& text)
    {
        for (const std::wstring& line : machine().debugOutput().lines())
            if (line.find(text) != std::wstring::npos)
                return true;
        return false;
    }

    HKEY key_ = nullptr;
};

TEST_F(RegistryJournalTest, AChangeToALargeRegistryWritesWhatItChangedOnly)
{
    // 2.4 MB of values, folded into the snapshot as the journal outgrew it.
    for (int i = 0; i < 300; ++i)
        ASSERT_EQ(setBlob(key_, L"blob" + std::to_wstring(i), 8192, BYTE(i)), ERROR_SUCCESS);
    // Confirms that the registry's own snapshot now holds the values, so the changes that follow
    // land on a large registry.
    ASSERT_GT(state("registry.dat").size, 1'000'000u);

    const FileState snapshot = state("registry.dat");
    const uint64_t journalBefore = state("registry.log").size;
    for (DWORD i = 0; i < 100; ++i)
        ASSERT_EQ(setDword(key_, L"Counter", i), ERROR_SUCCESS);

    // Comparing the whole FileState catches a replaced file (new inode) as well as one rewritten
    // in place (size or time).
    EXPECT_EQ(state("registry.dat"), snapshot) << "the snapshot was written again";
    // Each change is one entry: the path of three keys and its hive, the value's name and data.
    const uint64_t grown = state("registry.log").size - journalBefore;
    // Between 20 and 200 bytes per entry: the lower bound shows that each of the 100 changes was
    // logged, and the upper bound shows that no entry carried the other values.
    EXPECT_LE(grown, 100u * 200u);
    EXPECT_GE(grown, 100u * 20u);
    // The journal replays in order, so the last write, 99, is what a read returns.
    EXPECT_EQ(dword(kJournalTestKey, L"Counter"), 99u);
}

// A snapshot of over a megabyte is written anew when the journal grows past its size, and not
// before: replaying less costs less than reading the snapshot again.
TEST_F(RegistryJournalTest, TheJournalIsFoldedOnceItOutgrowsTheSnapshot)
{
    // Writes 8 KB blobs until the snapshot first passes 1 MB, which leaves the loop right after a
    // fold.
    for (int i = 0; state("registry.dat").size < 1'000'000u; ++i)
        ASSERT_EQ(setBlob(key_, L"blob" + std::to_wstring(i), 8192, BYTE(i)), ERROR_SUCCESS) << i;
    const FileState snapshot = state("registry.dat");
    uint64_t journalBefore = state("registry.log").size;
    // Right after a fold, the journal holds less than one blob, so the folding change did not stay
    // in it.
    ASSERT_LT(journalBefore, 8192u) << "just folded";
    // The same value written again and again: the registry stays as large, the journal grows.
    for (int i = 0; state("registry.dat") == snapshot; ++i) {
        ASSERT_LT(i, 200) << "never folded";
        // Taken before each write, so when the loop exits it holds the journal's size just before
        // the write that folded it.
        journalBefore = state("registry.log").size;
        ASSERT_EQ(setBlob(key_, L"again", 8192, BYTE(i)), ERROR_SUCCESS);
    }
    // The change that folded it took the journal past the snapshot; the one before did not.
    EXPECT_LE(journalBefore, snapshot.size);
    // The folding write added at most one entry, 8192 bytes of data plus up to 200 bytes for its
    // path and name. Without that entry, the journal would not have reached the snapshot's size.
    EXPECT_GT(journalBefore + 8192 + 200, snapshot.size);
    // The fold started the journal afresh.
    EXPECT_LT(state("registry.log").size, 8192u);
}

TEST_F(RegistryJournalTest, EveryKindOfChangeComesBackFromTheJournalAfterARestart)
{
    const FileState snapshot = state("registry.dat");
    HKEY deep = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExW(key_, L"Profiles\\2\\Warm", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &deep, &disposition),
              ERROR_SUCCESS);
    // The key did not exist before, so replay must also recreate the two keys above it.
    EXPECT_EQ(disposition, DWORD{REG_CREATED_NEW_KEY});
    ASSERT_EQ(setDword(deep, L"Contrast", 7), ERROR_SUCCESS);
    ASSERT_EQ(setDword(deep, L"Gamma", 5), ERROR_SUCCESS);
    // Gamma is written twice, and only replaying both entries in order leaves 6.
    ASSERT_EQ(setDword(deep, L"Gamma", 6), ERROR_SUCCESS);
    ASSERT_EQ(setDword(deep, L"Red", 1), ERROR_SUCCESS);
    // Red is created and then deleted, so after the restart it must be absent, not 1.
    ASSERT_EQ(RegDeleteValueW(deep, L"Red"), ERROR_SUCCESS);
    RegCloseKey(deep);
    HKEY gone = nullptr;
    ASSERT_EQ(RegCreateKeyExW(key_, L"Profiles\\2\\Cold", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &gone, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(gone);
    ASSERT_EQ(RegDeleteKeyW(key_, L"Profiles\\2\\Cold"), ERROR_SUCCESS);
    HKEY cleared = nullptr;
    ASSERT_EQ(RegCreateKeyExW(key_, L"Cleared\\Inner", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &cleared, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(setDword(cleared, L"Lost", 1), ERROR_SUCCESS);
    RegCloseKey(cleared);
    ASSERT_EQ(RegOpenKeyExW(key_, L"Cleared", 0, KEY_ALL_ACCESS, &cleared), ERROR_SUCCESS);
    // With a null sub-key, RegDeleteTreeW clears what Cleared holds but keeps Cleared itself.
    // After the restart, Cleared must exist with no sub-keys and no values.
    ASSERT_EQ(RegDeleteTreeW(cleared, nullptr), ERROR_SUCCESS);
    RegCloseKey(cleared);
    ASSERT_EQ(RegCreateKeyExW(key_, L"Tree\\A\\B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &gone, nullptr), ERROR_SUCCESS);
    RegCloseKey(gone);
    // This deletes Tree along with A and B below it, unlike the call on Cleared.
    ASSERT_EQ(RegDeleteTreeW(key_, L"Tree"), ERROR_SUCCESS);
    FILETIME written{};
    ASSERT_EQ(RegOpenKeyExW(key_, L"Profiles\\2\\Warm", 0, KEY_READ, &deep), ERROR_SUCCESS);
    // Records Warm's last-write time before the restart, so the check afterwards shows that replay
    // restores the logged time and not the time of the replay.
    ASSERT_EQ(RegQueryInfoKeyW(deep, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, &written),
              ERROR_SUCCESS);
    RegCloseKey(deep);
    // No change so far has touched the snapshot, so everything checked after the restart came from
    // the journal.
    ASSERT_EQ(state("registry.dat"), snapshot) << "every change went to the journal";
    closeKey();

    sim::Machine::restart();

    const std::wstring warm = std::wstring(kJournalTestKey) + L"\\Profiles\\2\\Warm";
    EXPECT_EQ(dword(warm, L"Contrast"), 7u);
    EXPECT_EQ(dword(warm, L"Gamma"), 6u);
    EXPECT_EQ(dword(warm, L"Red"), std::nullopt);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, warm.c_str(), 0, KEY_READ, &deep), ERROR_SUCCESS);
    FILETIME restored{};
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(deep, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, &restored),
              ERROR_SUCCESS);
    RegCloseKey(deep);
    // Only Contrast and Gamma remain, because the delete of Red was replayed too.
    EXPECT_EQ(values, 2u);
    EXPECT_EQ(restored.dwLowDateTime, written.dwLowDateTime);
    EXPECT_EQ(restored.dwHighDateTime, written.dwHighDateTime);
    HKEY probe = nullptr;
    const std::wstring product(kJournalTestKey);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (product + L"\\Profiles\\2\\Cold").c_str(), 0, KEY_READ, &probe),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (product + L"\\Tree").c_str(), 0, KEY_READ, &probe), ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (product + L"\\Cleared").c_str(), 0, KEY_READ, &probe), ERROR_SUCCESS);
    // Both counts are preset to 9, so a call that left them unwritten fails the checks below.
    DWORD subKeys = 9;
    values = 9;
    ASSERT_EQ(RegQueryInfoKeyW(probe, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(probe);
    EXPECT_EQ(subKeys, 0u);
    EXPECT_EQ(values, 0u);
}

TEST_F(RegistryJournalTest, AChangeCutShortAtTheJournalsEndIsDroppedWhole)
{
    ASSERT_EQ(setDword(key_, L"Whole", 1), ERROR_SUCCESS);
    // whole marks where the first entry ends. The second entry spans from whole to withTorn.
    const uint64_t whole = state("registry.log").size;
    ASSERT_EQ(setDword(key_, L"Torn", 2), ERROR_SUCCESS);
    const uint64_t withTorn = state("registry.log").size;
    closeKey();
    // Each case damages the journal's last entry in its own way.
    struct Case {
        const char* what;
        std::function<void()> damage;
    };
    const Case cases[] = {
        // A process killed in the middle of appending its entry.
        {"cut short", [&] { std::filesystem::resize_file(file("registry.log"), whole + (withTorn - whole) / 2); }},
        // Whole in length, but not what was written.
        {"a byte changed", [&] {
             std::fstream log(file("registry.log"), std::ios::in | std::ios::out | std::ios::binary);
             // Three bytes before the end lies inside the last entry.
             log.seekp(static_cast<std::streamoff>(withTorn - 3));
             log.put('\x7F');
         }},
    };
    // The cases share the same files and run in order. The first case's recovery leaves the
    // journal at withTorn again, with Torn=3 as its last entry, and the second case damages that
    // entry.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.damage();
        // Replay at boot must keep the first entry and discard the damaged one completely.
        sim::Machine::restart();
        EXPECT_EQ(dword(kJournalTestKey, L"Whole"), 1u);
        EXPECT_EQ(dword(kJournalTestKey, L"Torn"), std::nullopt);
        // The next change takes the damaged entry's place and survives.
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kJournalTestKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        // This write must be appended where the damaged tail was cut away, not after it.
        ASSERT_EQ(setDword(key, L"Torn", 3), ERROR_SUCCESS);
        RegCloseKey(key);
        // The drop is reported in the debug output.
        EXPECT_TRUE(logged(L"cut short dropped from the end of"));
        sim::Machine::restart();
        EXPECT_EQ(dword(kJournalTestKey, L"Torn"), 3u);
        // The new entry has the same name and the same data length as the damaged one, so a
        // journal whose damaged tail was removed returns to exactly withTorn bytes.
        EXPECT_EQ(state("registry.log").size, withTorn);
        // Damage at the journal's end is handled by dropping the entry, and the snapshot is not
        // set aside as damaged.
        EXPECT_FALSE(std::filesystem::exists(file("registry.dat.damaged")));
    }
}

// A second process keeps reading while this one writes through several new snapshots: it sees
// every change, the snapshot's replacement included.
TEST_F(RegistryJournalTest, AnotherProcessSeesChangesAcrossNewSnapshots)
{
    ASSERT_EQ(setDword(key_, L"Start", 1), ERROR_SUCCESS);
    // toChild carries each round's number to the child, and fromChild carries the child's
    // acknowledgement back.
    int toChild[2], fromChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(fromChild), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // Each byte read names a round. The child checks v0 to v63 against round*100+i and counts
    // every mismatch. It exits with that count, or with 100 if its reply fails.
    if (child == 0) {
        // Reads what the parent wrote after each of its rounds, until the parent closes its end.
        close(toChild[1]);
        close(fromChild[0]);
        char round = 0;
        int wrong = 0;
        // read returns 0 once the parent closes its write end, which ends the loop.
        while (read(toChild[0], &round, 1) == 1) {
            for (int i = 0; i < 64; ++i) {
                const auto value = dword(kJournalTestKey, L"v" + std::to_wstring(i));
                wrong += value != std::optional<DWORD>(DWORD(round * 100 + i));
            }
            if (write(fromChild[1], &round, 1) != 1)
                _exit(100);
        }
        _exit(wrong);
    }
    close(toChild[0]);
    close(fromChild[1]);
    // The snapshot's inode before any round, to show later that a new snapshot file replaced it.
    const FileState first = state("registry.dat");
    // Each round writes 64 blobs of 4 KB, 256 KB in all, plus 64 DWORDs. Four rounds add about 1
    // MB, enough for new snapshots between the child's reads.
    for (char round = 1; round <= 4; ++round) {
        for (int i = 0; i < 64; ++i) {
            ASSERT_EQ(setBlob(key_, L"pad" + std::to_wstring(i), 4096, BYTE(round)), ERROR_SUCCESS);
            ASSERT_EQ(setDword(key_, L"v" + std::to_wstring(i), DWORD(round * 100 + i)), ERROR_SUCCESS);
        }
        // Waiting for the acknowledgement keeps the processes in step, so the child reads only
        // after a round is complete and before the next one starts.
        ASSERT_EQ(write(toChild[1], &round, 1), 1);
        char done = 0;
        ASSERT_EQ(read(fromChild[0], &done, 1), 1);
    }
    // Closing these ends lets the child leave its loop and exit.
    close(toChild[1]);
    close(fromChild[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wrong values seen: " << WEXITSTATUS(status);
    // A new inode shows that the snapshot was replaced by a new file, not written over in place.
    EXPECT_NE(state("registry.dat").inode, first.inode) << "1 MB of changes made no new snapshot";
    // The journal was folded along the way and never grew to the full megabyte.
    EXPECT_LT(state("registry.log").size, 1024u * 1024u);
}

} // namespace
