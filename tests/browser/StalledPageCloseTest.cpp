// A dialog closes even while a server thread is blocked sending its page to a browser that
// stopped reading, and the other dialogs on the one server go on being served.
#include "LoopbackClient.h"

#include <server/DialogPageHost.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>

namespace test {
namespace {

using browser::DialogPageHost;
using browser::HttpRequest;
using browser::HttpResponse;

// A dialog whose page is an endless stream of large pieces: whoever stops reading it leaves the
// server's thread blocked in a send once the socket buffers are full.
class EndlessStreamSite : public DialogPageHost::Site {
public:
    bool trusted(const HttpRequest&, const std::string&) override { return true; }
    HttpResponse respond(const HttpRequest&, const std::string&, bool) override
    {
        HttpResponse response;
        response.setHeader("Content-Type", "text/event-stream");
        response.stream = [this]() -> std::optional<std::string> {
            ++pieces;
            return std::string(1 << 20, 'x');
        };
        return response;
    }
    std::atomic<int> pieces{0};
};

class SmallPageSite : public DialogPageHost::Site {
public:
    bool trusted(const HttpRequest&, const std::string&) override { return true; }
    HttpResponse respond(const HttpRequest&, const std::string& path, bool) override
    {
        HttpResponse response;
        response.setContent("page at " + path, "text/plain; charset=utf-8");
        return response;
    }
};

std::string pageAt(int port, const std::string& path)
{
    LoopbackClient client(port);
    client.send(httpRequest("GET", path, {{"Host", "127.0.0.1:" + std::to_string(port)}, {"Connection", "close"}}));
    const std::optional<HttpAnswer> answer = client.read();
    return answer && answer->status == 200 ? answer->body : "no page";
}

TEST(StalledPageCloseTest, ClosingADialogDoesNotWaitForABrowserThatStoppedReading)
{
    EndlessStreamSite stalledSite;
    SmallPageSite otherSite;
    // Let go before the sites: a failed assertion that leaves them added ends the server's
    // threads while the sites they serve still live.
    const std::shared_ptr<DialogPageHost> host = DialogPageHost::acquire();
    const uint64_t stalled = DialogPageHost::newDialogNumber();
    const uint64_t other = DialogPageHost::newDialogNumber();
    host->add(stalled, stalledSite);
    host->add(other, otherSite);
    const std::string otherPage = DialogPageHost::prefixOf(other) + "/html/index.html";

    auto reader = std::make_unique<LoopbackClient>(host->port());
    ASSERT_TRUE(reader->send(httpRequest("GET", DialogPageHost::prefixOf(stalled) + "/events",
                                         {{"Host", "127.0.0.1:" + std::to_string(host->port())}})));
    const std::optional<HttpAnswer> head = reader->read();
    ASSERT_TRUE(head);
    ASSERT_EQ(head->status, 200);
    // The reader reads no more; the other dialog is served meanwhile.
    EXPECT_EQ(pageAt(host->port(), otherPage), "page at /html/index.html");

    std::future<void> closing = std::async(std::launch::async, [&] { host->remove(stalled); });
    const bool closed = closing.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    EXPECT_TRUE(closed) << "the dialog's close waits for the browser to read; " << stalledSite.pieces << " pieces made";
    // The reader goes away, so that a close that waited for it ends the test instead of hanging it.
    reader.reset();
    closing.get();

    EXPECT_EQ(pageAt(host->port(), otherPage), "page at /html/index.html") << "the other dialog is still served";
    EXPECT_EQ(pageAt(host->port(), DialogPageHost::prefixOf(stalled) + "/events"), "no page");
    host->remove(other);
}

} // namespace
} // namespace test
