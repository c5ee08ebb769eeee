// Events, mutexes and semaphores, and waits on them.
#include "support/MachineTest.h"
#include "support/MachineThread.h"
#include "support/WaitUntil.h"

#include <windows.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

class SyncObjectsTest : public test::MachineTest {
protected:
    SyncObjectsTest() : MachineTest(kFast) {}
};

// Starts `count` threads that each wait on `handle`, sets it once, and counts the waiters it
// released: once `expected` are out, the others are given time to come out wrongly too, then are
// ended through an event of their own. No waiter gives up on its own, so a host too loaded to
// run a waiter before the machine clock runs on cannot change the count.
int waitersReleased(HANDLE handle, int count, int expected)
{
    std::atomic<int> released{0};
    HANDLE end = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<std::thread> waiters;
    for (int i = 0; i < count; ++i)
        waiters.emplace_back([&] {
            const HANDLE handles[] = {handle, end};
            if (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0)
                ++released;
        });
    Sleep(200); // the waiters are most likely blocked by now; a late one finds the same state
    SetEvent(handle);
    test::waitUntil([&] { return released >= expected; });
    Sleep(200);
    SetEvent(end);
    for (auto& waiter : waiters)
        waiter.join();
    CloseHandle(end);
    return released;
}

TEST_F(SyncObjectsTest, EventsReleaseWaitersByResetKind)
{
    struct Case {
        BOOL manualReset;
        int expectedReleased;
        bool signaledAfterwards;
    };
    for (const Case& c : {Case{TRUE, 3, true}, Case{FALSE, 1, false}}) {
        SCOPED_TRACE(c.manualReset ? "manual reset" : "auto reset");
        HANDLE event = CreateEventW(nullptr, c.manualReset, FALSE, nullptr);
        ASSERT_NE(event, nullptr);
        EXPECT_EQ(waitersReleased(event, 3, c.expectedReleased), c.expectedReleased);
        EXPECT_EQ(WaitForSingleObject(event, 0), c.signaledAfterwards ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
        CloseHandle(event);
    }
}

TEST_F(SyncObjectsTest, NamedObjectOpenedTwiceIsOneObject)
{
    HANDLE first = CreateMutexW(nullptr, FALSE, L"Local\\MonovueTestMutex");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    HANDLE second = CreateMutexW(nullptr, FALSE, L"MonovueTestMutex");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);

    // Owned through one handle, it is busy for another thread through the other.
    ASSERT_EQ(WaitForSingleObject(first, 0), WAIT_OBJECT_0);
    DWORD otherThreadResult = 0;
    std::thread([&] { otherThreadResult = WaitForSingleObject(second, 0); }).join();
    EXPECT_EQ(otherThreadResult, WAIT_TIMEOUT);

    // A name taken by a mutex cannot name an event.
    EXPECT_EQ(CreateEventW(nullptr, FALSE, FALSE, L"MonovueTestMutex"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // The name lives as long as a handle does.
    ReleaseMutex(first);
    CloseHandle(first);
    CloseHandle(second);
    EXPECT_EQ(OpenMutexW(SYNCHRONIZE, FALSE, L"MonovueTestMutex"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST_F(SyncObjectsTest, MutexIsRecursiveAndOnlyItsOwnerReleasesIt)
{
    HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0); // owner re-enters

    BOOL releasedByOther = TRUE;
    DWORD otherError = 0;
    std::thread([&] {
        releasedByOther = ReleaseMutex(mutex);
        otherError = GetLastError();
    }).join();
    EXPECT_FALSE(releasedByOther);
    EXPECT_EQ(otherError, static_cast<DWORD>(ERROR_NOT_OWNER));

    EXPECT_TRUE(ReleaseMutex(mutex));
    DWORD stillOwned = 0;
    std::thread([&] { stillOwned = WaitForSingleObject(mutex, 0); }).join();
    EXPECT_EQ(stillOwned, WAIT_TIMEOUT); // one level of ownership remains
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_FALSE(ReleaseMutex(mutex));
    CloseHandle(mutex);
}

DWORD WINAPI takeMutexAndExit(LPVOID mutex)
{
    WaitForSingleObject(static_cast<HANDLE>(mutex), INFINITE);
    return 7;
}

TEST_F(SyncObjectsTest, MutexOfAnExitedOwnerIsAbandoned)
{
    // Stepped: the wait's time-out cannot run out before a busy host has run the thread.
    clock().setStepped(true);
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, takeMutexAndExit, mutex, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);

    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_ABANDONED);
    // The abandonment is reported once; the mutex is now owned normally.
    EXPECT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    ReleaseMutex(mutex);
    CloseHandle(thread);
    CloseHandle(mutex);
}

TEST_F(SyncObjectsTest, WaitForMultipleObjectsAnyAndAll)
{
    HANDLE set = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    HANDLE unset = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE autoSet = CreateEventW(nullptr, FALSE, TRUE, nullptr);
    struct Case {
        const char* name;
        std::vector<HANDLE> handles;
        BOOL waitAll;
        DWORD expected;
    };
    const Case cases[] = {
        {"any: first signalled wins", {unset, set}, FALSE, WAIT_OBJECT_0 + 1},
        {"all: one unsignalled blocks", {set, unset}, TRUE, WAIT_TIMEOUT},
        {"all: every one signalled", {set, autoSet}, TRUE, WAIT_OBJECT_0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(c.handles.size()), c.handles.data(), c.waitAll, 50),
                  c.expected);
    }
    // A failed wait-all takes nothing; the successful one consumed the auto-reset event.
    EXPECT_EQ(WaitForSingleObject(autoSet, 0), WAIT_TIMEOUT);

    HANDLE invalid[] = {set, reinterpret_cast<HANDLE>(0x7FFFFFF0)};
    EXPECT_EQ(WaitForMultipleObjects(2, invalid, FALSE, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    for (HANDLE h : {set, unset, autoSet})
        CloseHandle(h);
}

TEST_F(SyncObjectsTest, WaitAllTakesEveryObjectAtOnce)
{
    HANDLE mutex = CreateMutexW(nullptr, FALSE, nullptr);
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE both[] = {mutex, event};
    DWORD result = 0;
    uint64_t tookBoth = 0;
    // Stepped, with the waiter counted from its creation: the sleep below ends only once the
    // waiter waits, and its time-out cannot pass while this thread still works.
    clock().setStepped(true);
    const uint64_t start = clock().nowMs();
    test::MachineThread waiter([&] {
        result = WaitForMultipleObjects(2, both, TRUE, 5000);
        tookBoth = clock().nowMs();
        ReleaseMutex(mutex);
    });
    ASSERT_TRUE(waiter.started());
    Sleep(200);
    // While the waiter waits for the event, the mutex is still free for others.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    ReleaseMutex(mutex);
    SetEvent(event);
    ASSERT_TRUE(waiter.join());
    EXPECT_EQ(result, WAIT_OBJECT_0);
    EXPECT_EQ(tookBoth, start + 200);
    CloseHandle(mutex);
    CloseHandle(event);
}

TEST_F(SyncObjectsTest, SemaphoreCountsAndRefusesTooManyPosts)
{
    HANDLE semaphore = CreateSemaphoreW(nullptr, 1, 2, nullptr);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(semaphore, 0), WAIT_TIMEOUT);
    LONG previous = -1;
    EXPECT_TRUE(ReleaseSemaphore(semaphore, 2, &previous));
    EXPECT_EQ(previous, 0);
    EXPECT_FALSE(ReleaseSemaphore(semaphore, 1, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
    EXPECT_EQ(CreateSemaphoreW(nullptr, 3, 2, nullptr), nullptr);
    CloseHandle(semaphore);
}

TEST_F(SyncObjectsTest, WaitTimeOutRunsOnTheMachineClock)
{
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Stepped, so that the upper bound does not depend on how soon a busy host runs this thread
    // again once the time-out has come.
    clock().setStepped(true);
    const uint64_t before = clock().nowMs();
    EXPECT_EQ(WaitForSingleObject(event, 5000), WAIT_TIMEOUT);
    const uint64_t elapsed = clock().nowMs() - before;
    EXPECT_GE(elapsed, 5000u);
    EXPECT_LT(elapsed, 6500u);
    CloseHandle(event);
}

TEST_F(SyncObjectsTest, CriticalSectionIsReentrantAndExcludesOtherThreads)
{
    CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);
    BOOL otherGotIt = TRUE;
    std::thread([&] { otherGotIt = TryEnterCriticalSection(&section); }).join();
    EXPECT_FALSE(otherGotIt);
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    std::thread([&] {
        otherGotIt = TryEnterCriticalSection(&section);
        if (otherGotIt)
            LeaveCriticalSection(&section);
    }).join();
    EXPECT_TRUE(otherGotIt);
    DeleteCriticalSection(&section);
}

} // namespace
