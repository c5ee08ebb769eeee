// Named mutexes are one object for every process of the machine's session.
#include "support/MachineTest.h"
#include "support/SecondProcess.h"

#include <windows.h>

namespace {

using test::SecondProcess;

constexpr const wchar_t* kName = L"Local\\MonovueSessionMutex";

class SessionMutexTest : public test::MachineTest {};

TEST_F(SessionMutexTest, AnOwnerInOneProcessHoldsOffTheOthers)
{
    const std::string role = SecondProcess::role();
    if (!role.empty()) {
        SecondProcess::joinMachine();
        HANDLE mutex = CreateMutexW(nullptr, FALSE, L"MonovueSessionMutex");
        ASSERT_NE(mutex, nullptr);
        const DWORD waited = WaitForSingleObject(mutex, role == "prober" ? 100 : 0);
        SecondProcess::report(waited == WAIT_OBJECT_0 ? "taken" : waited == WAIT_TIMEOUT ? "timeout" : "failed");
        // The keeper ends owning it; ending releases it for the others.
        if (waited == WAIT_OBJECT_0 && role == "prober")
            ReleaseMutex(mutex);
        return;
    }

    HANDLE mutex = CreateMutexW(nullptr, TRUE, kName);
    ASSERT_NE(mutex, nullptr);
    EXPECT_EQ(SecondProcess::run("prober").report, "timeout\n");

    ASSERT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(SecondProcess::run("prober").report, "taken\n");
    EXPECT_EQ(SecondProcess::run("keeper").report, "taken\n");
    // The keeper ended while it owned the mutex.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    // Recursion within this process stays this process's own.
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);
    EXPECT_EQ(SecondProcess::run("prober").report, "timeout\n");
    ASSERT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(SecondProcess::run("prober").report, "timeout\n");
    ASSERT_TRUE(ReleaseMutex(mutex));
    EXPECT_EQ(SecondProcess::run("prober").report, "taken\n");
    CloseHandle(mutex);
}

} // namespace
