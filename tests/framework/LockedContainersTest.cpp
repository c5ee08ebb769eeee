#include <LockedList.h>
#include <LockedMap.h>
#include <LockedSet.h>
#include <MapLock.h>
#include <support/MachineTest.h>

#include <windows.h>

#include <list>
#include <map>
#include <string>

using namespace VMK;

namespace {

class LockedContainersTest : public test::MachineTest {};

TEST_F(LockedContainersTest, ListRemovesTheFirstEqualElementAndHandsEverythingOut)
{
    LockedList<int> list;
    for (int value : {4, 7, 4, 9}) {
        list.append(value);
    }
    EXPECT_TRUE(list.remove(4));
    EXPECT_FALSE(list.remove(5));
    EXPECT_EQ(list.copy(), (std::list<int>{7, 4, 9}));
    EXPECT_EQ(list.takeAll(), (std::list<int>{7, 4, 9}));
    EXPECT_TRUE(list.takeAll().empty());
}

TEST_F(LockedContainersTest, MapAnswersWhetherAKeyWasNewAndCopiesOut)
{
    LockedMap<std::wstring, std::wstring> map;
    EXPECT_TRUE(map.set(L"zoom", L"100"));
    EXPECT_FALSE(map.set(L"zoom", L"125"));

    std::wstring value = L"untouched";
    EXPECT_FALSE(map.get(L"missing", value));
    EXPECT_EQ(value, L"untouched");
    EXPECT_TRUE(map.get(L"zoom", value));
    EXPECT_EQ(value, L"125");

    // A copy does not follow later changes.
    std::map<std::wstring, std::wstring> copy;
    map.copyTo(copy);
    map.set(L"lang", L"de");
    EXPECT_EQ(copy, (std::map<std::wstring, std::wstring>{{L"zoom", L"125"}}));
    map.clear();
    EXPECT_FALSE(map.get(L"zoom", value));
}

TEST_F(LockedContainersTest, SetKeepsEachValueOnce)
{
    LockedSet<std::wstring> set;
    EXPECT_TRUE(set.insert(L"a.exe"));
    EXPECT_FALSE(set.insert(L"a.exe"));
    EXPECT_TRUE(set.contains(L"a.exe"));
    EXPECT_TRUE(set.erase(L"a.exe"));
    EXPECT_FALSE(set.erase(L"a.exe"));
    EXPECT_EQ(set.size(), 0u);
}

struct Counting {
    MapLock* lock;
    volatile LONG* startGate;
    int* counter;
};

DWORD WINAPI countUnderLock(LPVOID parameter)
{
    auto* job = static_cast<Counting*>(parameter);
    // Read as it is written: interlocked, so the opening is seen without a data race.
    while (InterlockedCompareExchange(job->startGate, 0, 0) == 0) {
        Sleep(0);
    }
    for (int i = 0; i < 2000; ++i) {
        MapLock::Guard guard(*job->lock);
        *job->counter = *job->counter + 1;
    }
    return 0;
}

TEST_F(LockedContainersTest, ALockFirstUsedByManyThreadsAtOnceExcludesThemAll)
{
    // The lock initialises itself on first use; every thread starts on a fresh one together.
    for (int round = 0; round < 20; ++round) {
        MapLock lock;
        volatile LONG gate = 0;
        int counter = 0;
        Counting job{&lock, &gate, &counter};
        HANDLE threads[8];
        for (HANDLE& thread : threads) {
            thread = CreateThread(nullptr, 0, countUnderLock, &job, 0, nullptr);
            ASSERT_NE(thread, nullptr);
        }
        InterlockedExchange(&gate, 1);
        ASSERT_EQ(WaitForMultipleObjects(8, threads, TRUE, 60000), WAIT_OBJECT_0);
        for (HANDLE thread : threads) {
            CloseHandle(thread);
        }
        ASSERT_EQ(counter, 8 * 2000);
    }
}

} // namespace
