// WSAPoll of sockets that are not sockets: Windows marks each POLLNVAL and answers at once.
#include <winsock2.h>

#include <gtest/gtest.h>

namespace {

class WinsockPollTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WSADATA data{};
        ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    }
    void TearDown() override { WSACleanup(); }
};

TEST_F(WinsockPollTest, ABadSocketIsMarkedInvalidAndThePollDoesNotWait)
{
    const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_NE(listener, INVALID_SOCKET);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 1), 0);

    // An endless wait: only the bad entry can end it, and it must.
    WSAPOLLFD polled[] = {{INVALID_SOCKET, POLLRDNORM, 0}, {listener, POLLRDNORM, 0}};
    EXPECT_EQ(WSAPoll(polled, 2, -1), 1);
    EXPECT_EQ(polled[0].revents, POLLNVAL);
    EXPECT_EQ(polled[1].revents, 0) << "nobody connected to the listener";

    WSAPOLLFD alone{INVALID_SOCKET, POLLRDNORM, 0};
    EXPECT_EQ(WSAPoll(&alone, 1, -1), 1);
    EXPECT_EQ(alone.revents, POLLNVAL);
    closesocket(listener);
}

} // namespace
