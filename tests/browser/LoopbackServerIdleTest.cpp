// The page server while nothing happens: its listener and the page's kept-alive connection sleep
// until a request comes or the server stops, so an open dialog costs the machine no wake-ups.
#include "LoopbackClient.h"
#include "ProcessThreads.h"

#include <server/LoopbackHttpServer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

namespace test {
namespace {

using browser::LoopbackHttpServer;

// How often the threads have gone to sleep of their own accord, all told.
long sleepsOf(const std::set<std::string>& ids)
{
    long total = 0;
    for (const std::string& id : ids) {
        std::ifstream status("/proc/self/task/" + id + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                total += std::stol(line.substr(line.find(':') + 1));
        }
    }
    return total;
}

// Whether the threads pass 300 ms without waking once, within 10 s. A thread that wakes by
// itself every short while never does; a busy host can only make it look quieter.
bool fallQuiet(const std::set<std::string>& ids)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    long before = sleepsOf(ids);
    while (std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const long now = sleepsOf(ids);
        if (now == before)
            return true;
        before = now;
    }
    return false;
}

TEST(LoopbackServerIdleTest, TheListenerAndAKeptAliveConnectionSleepUntilARequestOrTheStop)
{
    // A runtime may start a thread of its own with the process's first other thread (a
    // sanitizer's does): one made and ended first keeps it out of the server's count.
    std::thread([] {}).join();
    const std::set<std::string> before = threadIds();
    LoopbackHttpServer::Limits limits;
    limits.trustedPatience = std::chrono::minutes(10); // the connection outlives any wait here
    auto server = std::make_unique<LoopbackHttpServer>(limits);
    server->start({[](const browser::HttpRequest& request) { return request.header("X-Secret") != nullptr; },
                   [](const browser::HttpRequest&, bool) {
                       browser::HttpResponse response;
                       response.setContent("ok", "text/plain");
                       return response;
                   }});
    LoopbackClient page(server->port());
    const std::string request = httpRequest("GET", "/", {{"Host", "127.0.0.1"}, {"X-Secret", "1"}});
    ASSERT_TRUE(page.send(request));
    ASSERT_EQ(page.read().value_or(HttpAnswer{}).status, 200);

    std::set<std::string> serverThreads;
    for (const std::string& id : threadIds()) {
        if (!before.count(id))
            serverThreads.insert(id);
    }
    ASSERT_EQ(serverThreads.size(), 2u) << "the reception and the connection's thread";
    EXPECT_TRUE(fallQuiet(serverThreads));

    // Asleep, not gone: the next request on the same connection is answered.
    ASSERT_TRUE(page.send(request));
    EXPECT_EQ(page.read().value_or(HttpAnswer{}).body, "ok");
    // And the stop wakes both (a thread left asleep would hold this up to the test's time-out).
    server.reset();
    EXPECT_TRUE(page.closedByServer(10));
}

} // namespace
} // namespace test
