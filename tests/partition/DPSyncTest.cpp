// The partition's ownership among the processes of a session: one owner, candidates that take
// over when it ends, and stops that end the owner thread at once without killing it.
#include "support/HelperProgram.h"
#include "support/MachineTest.h"
#include "support/WaitUntil.h"

#include <DPSync.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

// A bound on a hang of another process, in this process's machine time: far beyond any wait of
// a loaded host.
constexpr DWORD kHangMs = 90000;

// A thread that takes the election, holds it for `holdMs` of machine time and ends without
// giving it back, as an owner that dies does.
struct OwnerThatEnds {
    DWORD holdMs = 1000;
    HANDLE owns = nullptr;
    HANDLE election = nullptr; // left open: the thread's end, not a close, abandons the election
    std::atomic<uint64_t> endedAt{0};

    static DWORD WINAPI main(void* self)
    {
        auto& owner = *static_cast<OwnerThatEnds*>(self);
        owner.election = CreateMutexW(nullptr, FALSE, VMK::kPartitionElectionMutex);
        if (WaitForSingleObject(owner.election, 0) != WAIT_OBJECT_0)
            return 1;
        SetEvent(owner.owns);
        Sleep(owner.holdMs);
        owner.endedAt = GetTickCount64();
        return 0;
    }
};

class DPSyncTest : public test::MachineTest {
protected:
    ~DPSyncTest() override
    {
        for (pid_t peer : peers_) {
            kill(peer, SIGKILL);
            waitpid(peer, nullptr, 0);
        }
    }

    // Starts a peer process that owns the partition as soon as it can and then creates `flag`.
    pid_t startPeer(const std::wstring& flag)
    {
        const pid_t child = test::startHelperProgram(machine().root(), MONOVUE_DP_SYNC_PEER,
                                                     {std::string(flag.begin(), flag.end())});
        if (child < 0)
            return -1;
        peers_.push_back(child);
        return child;
    }
    std::wstring flagFile(const wchar_t* name)
    {
        WCHAR folder[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, folder);
        return std::wstring(folder) + name;
    }
    static bool exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
    // True when nobody holds the election mutex (it is taken and given back at once).
    static bool electionIsFree()
    {
        const HANDLE election = CreateMutexW(nullptr, FALSE, VMK::kPartitionElectionMutex);
        const DWORD result = WaitForSingleObject(election, 0);
        const bool free = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
        if (free)
            ReleaseMutex(election);
        CloseHandle(election);
        return free;
    }

private:
    std::vector<pid_t> peers_;
};

TEST_F(DPSyncTest, TheOnlyProcessOwnsAndGivesTheOwnershipBackWhenStopped)
{
    VMK::DPSync sync;
    EXPECT_FALSE(VMK::isPartitionOwner());
    ASSERT_TRUE(sync.startOwnerThread());
    ASSERT_TRUE(test::waitUntil([] { return VMK::isPartitionOwner(); }));
    EXPECT_FALSE(electionIsFree());
    sync.stop();
    EXPECT_FALSE(sync.ownerThreadRuns());
    EXPECT_FALSE(VMK::isPartitionOwner());
    EXPECT_TRUE(electionIsFree());
}

TEST_F(DPSyncTest, AStopRightAfterTheStartEndsTheThreadEveryTime)
{
    // Stepped: the stop's machine time is exact, however late a loaded host runs the thread.
    clock().setStepped(true);
    for (int round = 0; round < 50; ++round) {
        VMK::DPSync sync;
        ASSERT_TRUE(sync.startOwnerThread());
        const uint64_t stoppedAt = clock().nowMs();
        sync.stop();
        ASSERT_FALSE(sync.ownerThreadRuns());
        ASSERT_FALSE(VMK::isPartitionOwner());
        // The thread woke on its stop event, not at the end of a round of its loop.
        ASSERT_LT(clock().nowMs() - stoppedAt, VMK::DPSync::kRoundMs);
    }
    EXPECT_TRUE(electionIsFree());
}

// The candidate waits for the election itself, so it follows an owner that ends without giving
// the election back in the round the owner ended in, not at that round's end. Stepped time in one
// process: the owner's end and the takeover are both on this machine's clock.
TEST_F(DPSyncTest, ACandidateTakesOverInTheRoundItsOwnerEndedIn)
{
    clock().setStepped(true);
    OwnerThatEnds owner;
    owner.owns = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE thread = CreateThread(nullptr, 0, OwnerThatEnds::main, &owner, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(test::waitForObject(owner.owns));

    VMK::DPSync candidate;
    const uint64_t roundStart = clock().nowMs();
    ASSERT_TRUE(candidate.startOwnerThread());
    ASSERT_TRUE(test::waitUntil([] { return VMK::isPartitionOwner(); }));
    const uint64_t takenAt = clock().nowMs();
    ASSERT_TRUE(test::waitForObject(thread));
    EXPECT_GE(takenAt, owner.endedAt.load()) << "not while the owner still held it";
    EXPECT_LT(takenAt - roundStart, 5000u) << "before the candidate's waiting round of 5000 ms ended";
    candidate.stop();
    EXPECT_TRUE(electionIsFree());
    CloseHandle(thread);
    CloseHandle(owner.election);
    CloseHandle(owner.owns);
}

// A candidate's wait runs in rounds of 5000 ms; the end of a round is no win. Over several
// rounds the owner keeps the partition to itself, and the candidate follows only its end.
TEST_F(DPSyncTest, ACandidateStaysOneForRoundAfterRoundWhileTheOwnerLives)
{
    clock().setStepped(true);
    OwnerThatEnds owner;
    owner.holdMs = 17000;
    owner.owns = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const HANDLE thread = CreateThread(nullptr, 0, OwnerThatEnds::main, &owner, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(test::waitForObject(owner.owns));

    VMK::DPSync candidate;
    ASSERT_TRUE(candidate.startOwnerThread());
    // A look each second of the owner's life: three whole rounds of the candidate's wait.
    int looks = 0;
    for (Sleep(1000); owner.endedAt.load() == 0 && looks < 16; Sleep(1000)) {
        ++looks;
        EXPECT_FALSE(VMK::isPartitionOwner()) << "after " << looks << " s of the owner's life";
    }
    EXPECT_GE(looks, 15);
    ASSERT_TRUE(test::waitForObject(thread));
    EXPECT_TRUE(test::waitUntil([] { return VMK::isPartitionOwner(); }));
    candidate.stop();
    CloseHandle(thread);
    CloseHandle(owner.election);
    CloseHandle(owner.owns);
}

// Across processes the machine clocks are not one, so this tells the order only: no takeover
// while the owner lives, a takeover once it was killed.
TEST_F(DPSyncTest, AnotherProcessTakesOverWhenTheOwnerIsKilled)
{
    const std::wstring first = flagFile(L"dp-owner-first");
    const std::wstring second = flagFile(L"dp-owner-second");
    const pid_t owner = startPeer(first);
    ASSERT_GT(owner, 0);
    ASSERT_TRUE(test::waitUntil([&] { return exists(first); }, kHangMs));
    ASSERT_GT(startPeer(second), 0);
    Sleep(1000);
    EXPECT_FALSE(exists(second)); // a candidate while the first one lives

    kill(owner, SIGKILL);
    waitpid(owner, nullptr, 0);
    EXPECT_TRUE(test::waitUntil([&] { return exists(second); }, kHangMs));
}

TEST_F(DPSyncTest, StoppingACandidateLeavesTheOwnerAlone)
{
    const std::wstring flag = flagFile(L"dp-owner");
    ASSERT_GT(startPeer(flag), 0);
    ASSERT_TRUE(test::waitUntil([&] { return exists(flag); }, kHangMs));
    VMK::DPSync candidate;
    ASSERT_TRUE(candidate.startOwnerThread());
    Sleep(500);
    EXPECT_FALSE(VMK::isPartitionOwner());
    candidate.stop();
    EXPECT_FALSE(electionIsFree()); // the peer still holds it
}

} // namespace
