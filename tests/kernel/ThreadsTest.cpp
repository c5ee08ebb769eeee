// Threads: start, exit codes, suspension, termination and the machine clock they sleep on.
#include "support/MachineTest.h"
#include "support/WaitUntil.h"

#include <windows.h>
#include <process.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

class ThreadsTest : public test::MachineTest {
protected:
    ThreadsTest() : MachineTest(kFast) {}
};

DWORD WINAPI returnParameter(LPVOID parameter)
{
    return static_cast<DWORD>(reinterpret_cast<uintptr_t>(parameter));
}

DWORD WINAPI exitThroughExitThread(LPVOID)
{
    ExitThread(42);
}

unsigned __stdcall crtThread(void* parameter)
{
    *static_cast<DWORD*>(parameter) = GetCurrentThreadId();
    return 9;
}

DWORD exitCodeOf(HANDLE thread)
{
    // With a minute of the host's patience: a terminated thread ends only at its next wait, which
    // a busy host may be slow to let it reach.
    EXPECT_TRUE(test::waitForObject(thread, 5000));
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    return code;
}

TEST_F(ThreadsTest, ExitCodesReachTheHandle)
{
    // Stepped: the waits' time-outs cannot run out before a busy host has run the threads.
    clock().setStepped(true);
    DWORD id = 0;
    HANDLE returned = CreateThread(nullptr, 0, returnParameter, reinterpret_cast<LPVOID>(uintptr_t{5}), 0, &id);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    EXPECT_EQ(GetThreadId(returned), id);
    EXPECT_EQ(exitCodeOf(returned), 5u);

    HANDLE exited = CreateThread(nullptr, 0, exitThroughExitThread, nullptr, 0, nullptr);
    EXPECT_EQ(exitCodeOf(exited), 42u);

    DWORD idSeenInside = 0;
    unsigned idFromStart = 0;
    auto crt = reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, crtThread, &idSeenInside, 0, &idFromStart));
    EXPECT_EQ(exitCodeOf(crt), 9u);
    EXPECT_EQ(idSeenInside, idFromStart);

    for (HANDLE h : {returned, exited, crt})
        EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(CloseHandle(returned));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(ThreadsTest, SuspendedThreadStartsOnResume)
{
    // Stepped: the wait for the resumed thread's end cannot run out before a busy host has run
    // it, and the wait on the suspended one still passes its 500 ms.
    clock().setStepped(true);
    HANDLE thread = CreateThread(nullptr, 0, returnParameter, nullptr, CREATE_SUSPENDED, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, 500), WAIT_TIMEOUT);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(ResumeThread(thread), 1u);
    EXPECT_EQ(exitCodeOf(thread), 0u);
    CloseHandle(thread);
}

struct Worker {
    HANDLE mutex;
    std::atomic<int> rounds{0};
};

DWORD WINAPI holdMutexAndTick(LPVOID parameter)
{
    auto* worker = static_cast<Worker*>(parameter);
    WaitForSingleObject(worker->mutex, INFINITE);
    for (;;) {
        ++worker->rounds;
        Sleep(10);
    }
}

TEST_F(ThreadsTest, TerminatedThreadIsGoneForEveryoneAndStopsAtItsNextWait)
{
    Worker worker;
    worker.mutex = CreateMutexW(nullptr, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, holdMutexAndTick, &worker, 0, nullptr);
    while (worker.rounds < 3)
        Sleep(10);

    EXPECT_TRUE(TerminateThread(thread, 77));
    // Once TerminateThread returns the thread runs none of its code: no round more, however
    // slowly the host lets it reach its next wait.
    const int roundsAfterStop = worker.rounds;
    EXPECT_EQ(exitCodeOf(thread), 77u);
    EXPECT_EQ(WaitForSingleObject(worker.mutex, 0), WAIT_ABANDONED);
    ReleaseMutex(worker.mutex);

    Sleep(500);
    EXPECT_EQ(worker.rounds, roundsAfterStop);
    CloseHandle(thread);
    CloseHandle(worker.mutex);
}

TEST_F(ThreadsTest, ThreadsNotStartedHereStillHaveIdsAndHandles)
{
    DWORD hostThreadId = 0;
    std::thread([&] { hostThreadId = GetCurrentThreadId(); }).join();
    EXPECT_NE(hostThreadId, 0u);
    EXPECT_NE(hostThreadId, GetCurrentThreadId());
    EXPECT_EQ(GetThreadId(GetCurrentThread()), GetCurrentThreadId());
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_ABOVE_NORMAL);
}

// The C library ends the main thread's thread-local objects before the exit handlers and static
// destructors, which on Windows run on the live main thread. (A record freed with them may
// still read right in a plain build; the sanitizer build sees the use after free.)
TEST_F(ThreadsTest, ExitHandlersStillRunOnTheMainThreadAsItWasKnown)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            removeRootAtExit();
            static DWORD mainThread;
            mainThread = GetCurrentThreadId();
            std::atexit([] {
                std::fprintf(stderr, "exit handler on %s\n",
                             GetCurrentThreadId() == mainThread ? "the main thread" : "another thread");
            });
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "exit handler on the main thread");
}

TEST_F(ThreadsTest, HandleValuesFitInThirtyOneBits)
{
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    EXPECT_LT(reinterpret_cast<uintptr_t>(event), uintptr_t{1} << 31);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(event) % 4, 0u);
    CloseHandle(event);
}

} // namespace
