// Named pipes between a server thread and a client of this process: messages, transactions,
// busy instances, a server that goes away, and who serves a name first.
#include "support/MachineTest.h"

#include <windows.h>

#include <string>
#include <thread>

namespace {

// The client opens this name in lower case and through the ANSI call (see openClient); Windows
// matches pipe names without regard to case, so both reach the same pipe.
constexpr const wchar_t* kPipe = L"\\\\.\\pipe\\Monovue_Test";

class NamedPipeTest : public test::MachineTest {
protected:
    NamedPipeTest() : MachineTest(kFast) {}

    // A blocking message pipe whose server handle also reads in message mode. With the default of
    // one instance, a second server for the name fails while this one is open;
    // NamesWithoutAFreeInstanceRefuseClients relies on that.
    static HANDLE createServer(DWORD openFlags = 0, DWORD maxInstances = 1)
    {
        return CreateNamedPipeW(kPipe, PIPE_ACCESS_DUPLEX | openFlags,
                                PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, maxInstances, 512, 512, 0,
                                nullptr);
    }

    static HANDLE openClient()
    {
        return CreateFileA("\\\\.\\pipe\\monovue_test", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    }

    // Returns the error code as text instead of failing, so a failed read shows up inside the
    // EXPECT_EQ comparison. A message longer than 256 bytes comes back cut short.
    static std::string readMessage(HANDLE pipe)
    {
        char buffer[256];
        DWORD read = 0;
        if (!ReadFile(pipe, buffer, sizeof buffer, &read, nullptr))
            return "<error " + std::to_string(GetLastError()) + ">";
        return std::string(buffer, read);
    }
};

TEST_F(NamedPipeTest, AClientTransactsWithAServerThreadMessageByMessage)
{
    HANDLE server = createServer();
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    std::thread serving([&] {
        // The client may have come first.
        ASSERT_TRUE(ConnectNamedPipe(server, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED);
        // The request is read before anything is written, so the reply can only answer it.
        const std::string request = readMessage(server);
        const std::string reply = "re:" + request;
        DWORD written = 0;
        WriteFile(server, reply.data(), DWORD(reply.size()), &written, nullptr);
    });

    HANDLE client = openClient();
    ASSERT_NE(client, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileType(client), DWORD(FILE_TYPE_PIPE));
    char reply[64];
    DWORD read = 0;
    // A client starts in byte-read mode: a transaction needs message-read mode.
    EXPECT_FALSE(TransactNamedPipe(client, (void*)"ping", 4, reply, sizeof reply, &read, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BAD_PIPE));
    DWORD mode = PIPE_READMODE_MESSAGE;
    ASSERT_TRUE(SetNamedPipeHandleState(client, &mode, nullptr, nullptr));
    // Writes "ping" and reads one whole message back in a single call: the server thread turns it
    // into "re:ping", so read is 7.
    ASSERT_TRUE(TransactNamedPipe(client, (void*)"ping", 4, reply, sizeof reply, &read, nullptr));
    EXPECT_EQ(std::string(reply, read), "re:ping");

    ULONG serverProcess = 0;
    ASSERT_TRUE(GetNamedPipeServerProcessId(client, &serverProcess));
    EXPECT_EQ(serverProcess, GetCurrentProcessId());
    // Joined before the handles close, so the thread never uses a closed server handle.
    serving.join();
    CloseHandle(client);
    CloseHandle(server);
}

TEST_F(NamedPipeTest, AMessageLargerThanTheBufferIsReadInPartsWithMoreData)
{
    HANDLE server = createServer();
    HANDLE client = openClient();
    ASSERT_NE(client, INVALID_HANDLE_VALUE);
    // The client opened before ConnectNamedPipe was called, so the call takes the
    // ERROR_PIPE_CONNECTED branch.
    ASSERT_TRUE(ConnectNamedPipe(server, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED);
    DWORD written = 0;
    // Both messages fit the 512-byte buffer, so these writes complete with no reader waiting.
    ASSERT_TRUE(WriteFile(server, "0123456789", 10, &written, nullptr));
    ASSERT_TRUE(WriteFile(server, "next", 4, &written, nullptr));
    // In byte-read mode a 4-byte read would simply succeed; only message mode reports the unread
    // rest of a message.
    DWORD mode = PIPE_READMODE_MESSAGE;
    ASSERT_TRUE(SetNamedPipeHandleState(client, &mode, nullptr, nullptr));

    char part[4];
    DWORD read = 0;
    // Takes 4 of the message's 10 bytes: the call fails with ERROR_MORE_DATA but still fills part
    // and sets read to 4.
    EXPECT_FALSE(ReadFile(client, part, 4, &read, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_MORE_DATA));
    EXPECT_EQ(std::string(part, read), "0123");
    // The next read gets the remaining 6 bytes of the same message and not the following message,
    // so message boundaries hold.
    EXPECT_EQ(readMessage(client), "456789");
    EXPECT_EQ(readMessage(client), "next");
    CloseHandle(client);
    CloseHandle(server);
}

TEST_F(NamedPipeTest, NamesWithoutAFreeInstanceRefuseClients)
{
    // No server has been created for the name yet.
    EXPECT_EQ(openClient(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_FILE_NOT_FOUND));

    HANDLE server = createServer();
    // A client can take the listening instance before the server calls ConnectNamedPipe, and that
    // uses up the only instance.
    HANDLE first = openClient();
    ASSERT_NE(first, INVALID_HANDLE_VALUE);
    EXPECT_EQ(openClient(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PIPE_BUSY));
    // One instance at most, and a server that must be the first of its name.
    EXPECT_EQ(createServer(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_PIPE_BUSY));
    EXPECT_EQ(createServer(FILE_FLAG_FIRST_PIPE_INSTANCE, PIPE_UNLIMITED_INSTANCES), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));

    // A caller waiting for the busy pipe gives up after its time-out on the machine clock.
    const uint64_t before = clock().nowMs();
    char reply[8];
    DWORD read = 0;
    // Waits up to 400 ms for an instance of the busy name. None frees up, because first stays open
    // until the end of the test.
    EXPECT_FALSE(CallNamedPipeA("\\\\.\\pipe\\Monovue_Test", (void*)"x", 1, reply, 8, &read, 400));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_SEM_TIMEOUT));
    EXPECT_GE(clock().nowMs() - before, 400u);
    CloseHandle(first);
    CloseHandle(server);
}

TEST_F(NamedPipeTest, AClientOfAServerThatClosedReadsABrokenPipe)
{
    HANDLE server = createServer();
    HANDLE client = openClient();
    ASSERT_NE(client, INVALID_HANDLE_VALUE);
    // The client's blocking ReadFile starts first and returns only when this thread closes the
    // server about 100 ms later.
    std::thread closing([&] {
        Sleep(100);
        CloseHandle(server);
    });
    char buffer[8];
    DWORD read = 0;
    EXPECT_FALSE(ReadFile(client, buffer, 8, &read, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_BROKEN_PIPE));
    closing.join();
    // Once the server end is closed, writing fails with ERROR_NO_DATA. read is reused here as the
    // count of bytes written.
    EXPECT_FALSE(WriteFile(client, "x", 1, &read, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NO_DATA));
    CloseHandle(client);
}

} // namespace
