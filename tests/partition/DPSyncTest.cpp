// The partition's ownership among the processes of a session: one owner, candidates that take
// over when it ends, and stops that end the owner thread at once without killing it.
#include "support/HelperProgram.h"
#include "support/MachineTest.h"
#include "support/WaitUntil.h"

#include <DPSync.h>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <string>
#include <vector>

namespace {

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

TEST_F(DPSyncTest, AnotherProcessTakesOverWithinOneRoundWhenTheOwnerIsKilled)
{
    const std::wstring first = flagFile(L"dp-owner-first");
    const std::wstring second = flagFile(L"dp-owner-second");
    const pid_t owner = startPeer(first);
    ASSERT_GT(owner, 0);
    ASSERT_TRUE(test::waitUntil([&] { return exists(first); }));
    ASSERT_GT(startPeer(second), 0);
    Sleep(1000);
    EXPECT_FALSE(exists(second)); // a candidate while the first one lives

    const uint64_t killedAt = clock().nowMs();
    kill(owner, SIGKILL);
    waitpid(owner, nullptr, 0);
    ASSERT_TRUE(test::waitUntil([&] { return exists(second); }));
    EXPECT_LT(clock().nowMs() - killedAt, 5000u) << "within the waiting round of 5000 ms";
}

TEST_F(DPSyncTest, StoppingACandidateLeavesTheOwnerAlone)
{
    const std::wstring flag = flagFile(L"dp-owner");
    ASSERT_GT(startPeer(flag), 0);
    ASSERT_TRUE(test::waitUntil([&] { return exists(flag); }));
    VMK::DPSync candidate;
    ASSERT_TRUE(candidate.startOwnerThread());
    Sleep(500);
    EXPECT_FALSE(VMK::isPartitionOwner());
    candidate.stop();
    EXPECT_FALSE(electionIsFree()); // the peer still holds it
}

} // namespace
