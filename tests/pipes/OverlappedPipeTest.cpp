// Overlapped pipe clients: a transaction whose reply comes later completes through its event,
// a read that no reply ends is cancelled, and a pipe that breaks ends the pending read.
#include "support/MachineTest.h"

#include <windows.h>

#include <sim/NamedPipes.h>

#include <string>
#include <thread>

namespace {

constexpr const wchar_t* kPipe = L"\\\\.\\pipe\\Monovue_Overlapped";

// A service's pipe that takes every request and never answers.
class SilentResponder : public sim::PipeResponder {
public:
    // A fixed id that the tests in this file never check.
    uint32_t processId() const override { return 4242; }
    // Keeps the request and gives no reply, so a client's transaction stays pending until it is
    // cancelled.
    std::optional<std::vector<uint8_t>> answer(const std::vector<uint8_t>& request) override
    {
        requests.push_back(request);
        return std::nullopt;
    }
    // The requests in the order they arrived; the cancel test expects exactly one.
    std::vector<std::vector<uint8_t>> requests;
};

class OverlappedPipeTest : public test::MachineTest {
protected:
    OverlappedPipeTest() : MachineTest(kFast) {}

    // Only the client is overlapped. Message read mode is set because TransactNamedPipe fails in
    // byte mode. The mode is only set when the open succeeded, so callers check the handle
    // themselves.
    static HANDLE openOverlapped()
    {
        HANDLE pipe = CreateFileW(kPipe, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED,
                                  nullptr);
        DWORD mode = PIPE_READMODE_MESSAGE;
        if (pipe != INVALID_HANDLE_VALUE)
            EXPECT_TRUE(SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr));
        return pipe;
    }
};

TEST_F(OverlappedPipeTest, ATransactionPendsUntilTheServerAnswersOrGoesAway)
{
    // The server handle is synchronous: its thread blocks in its own calls while the client's
    // calls pend.
    HANDLE server = CreateNamedPipeW(kPipe, PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE, 1, 512, 512,
                                     0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    // An auto-reset event: each SetEvent releases exactly one of the serving thread's two waits.
    HANDLE answerNow = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    std::thread serving([&] {
        ASSERT_TRUE(ConnectNamedPipe(server, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED);
        char request[16];
        DWORD read = 0;
        // The first ping is read before the wait, so the client's write has completed and only its
        // read is pending.
        ASSERT_TRUE(ReadFile(server, request, sizeof request, &read, nullptr));
        WaitForSingleObject(answerNow, INFINITE);
        DWORD written = 0;
        WriteFile(server, "pong", 4, &written, nullptr);
        // The second request is never answered: the server goes away.
        ReadFile(server, request, sizeof request, &read, nullptr);
        WaitForSingleObject(answerNow, INFINITE);
        CloseHandle(server);
    });

    HANDLE client = openOverlapped();
    ASSERT_NE(client, INVALID_HANDLE_VALUE);
    OVERLAPPED overlapped{};
    // A manual-reset event created signalled, so the WAIT_TIMEOUT just below shows that starting
    // the transaction reset it.
    overlapped.hEvent = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    char reply[16] = {};
    DWORD read = 99;
    EXPECT_FALSE(TransactNamedPipe(client, (void*)"ping", 4, reply, sizeof reply, &read, &overlapped));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_IO_PENDING));
    EXPECT_EQ(WaitForSingleObject(overlapped.hEvent, 0), DWORD(WAIT_TIMEOUT)); // reset as the read began
    // Asked without waiting while the read is unfinished, it fails with ERROR_IO_INCOMPLETE.
    EXPECT_FALSE(GetOverlappedResult(client, &overlapped, &read, FALSE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_IO_INCOMPLETE));

    SetEvent(answerNow);
    EXPECT_EQ(WaitForSingleObject(overlapped.hEvent, INFINITE), WAIT_OBJECT_0);
    // After "pong" arrives, read is 4.
    ASSERT_TRUE(GetOverlappedResult(client, &overlapped, &read, FALSE));
    EXPECT_EQ(std::string(reply, read), "pong");

    // The same OVERLAPPED and event are reused; that is possible because the first operation has
    // completed.
    EXPECT_FALSE(TransactNamedPipe(client, (void*)"ping", 4, reply, sizeof reply, &read, &overlapped));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_IO_PENDING));
    SetEvent(answerNow);
    // Waits until the server thread closes its handle, which ends the pending read with
    // ERROR_BROKEN_PIPE.
    EXPECT_FALSE(GetOverlappedResult(client, &overlapped, &read, TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BROKEN_PIPE));
    serving.join();
    CloseHandle(client);
    CloseHandle(overlapped.hEvent);
    CloseHandle(answerNow);
}

TEST_F(OverlappedPipeTest, AReadNoReplyEndsIsCancelledAfterTheCallersWait)
{
    // The simulated component serves the name itself; this test creates no server handle.
    auto silent = std::make_shared<SilentResponder>();
    machine().component<sim::NamedPipes>().add(L"Monovue_Overlapped", silent);
    HANDLE client = openOverlapped();
    ASSERT_NE(client, INVALID_HANDLE_VALUE);
    OVERLAPPED overlapped{};
    overlapped.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    char reply[16];
    DWORD read = 0;
    // Nothing is pending on this OVERLAPPED yet, so there is nothing to cancel.
    EXPECT_FALSE(CancelIoEx(client, &overlapped));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_FOUND));

    EXPECT_FALSE(TransactNamedPipe(client, (void*)"ping", 4, reply, sizeof reply, &read, &overlapped));
    ASSERT_EQ(GetLastError(), DWORD(ERROR_IO_PENDING));
    // The request has reached the responder by the time TransactNamedPipe returns pending.
    EXPECT_EQ(silent->requests.size(), 1u);
    const uint64_t before = clock().nowMs();
    // The 15000 ms pass on the machine clock, which is then checked to have advanced at least that
    // far.
    EXPECT_EQ(WaitForSingleObject(overlapped.hEvent, 15000), DWORD(WAIT_TIMEOUT));
    EXPECT_GE(clock().nowMs() - before, 15000u);
    // Cancelling signals the event and ends the operation with ERROR_OPERATION_ABORTED and 0 bytes
    // read.
    ASSERT_TRUE(CancelIoEx(client, &overlapped));
    EXPECT_EQ(WaitForSingleObject(overlapped.hEvent, 0), WAIT_OBJECT_0);
    EXPECT_FALSE(GetOverlappedResult(client, &overlapped, &read, TRUE));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_OPERATION_ABORTED));
    EXPECT_EQ(read, 0u);
    CloseHandle(client);
    CloseHandle(overlapped.hEvent);
}

} // namespace
