// What the page server refuses: requests without the token, from another Host or Origin, for a
// file outside the page folder, and page-script calls outside the live session, this.link
// included. No browser is needed: the requests are made as an attacker would make them.
#include "BrowserFixture.h"

#include <sim/ShellLaunches.h>

#include <httplib.h>

#include <future>
#include <thread>

namespace test {
namespace {

class BridgeSecurityTest : public BrowserTest {
protected:
    void SetUp() override
    {
        openDialog();
        const std::string address = dialog().page().address();
        // "http://127.0.0.1:<port>/<token>/html/monitor.html"
        const size_t portStart = address.find(':', 5) + 1;
        const size_t pathStart = address.find('/', portStart);
        port_ = std::stoi(address.substr(portStart, pathStart - portStart));
        token_ = address.substr(pathStart + 1, address.find('/', pathStart + 1) - pathStart - 1);
        host_ = "127.0.0.1:" + std::to_string(port_);
    }

    // A request made on another thread while this one serves the dialog, as the program does.
    int status(const std::string& method, const std::string& path, const httplib::Headers& headers,
               const std::string& body = {})
    {
        auto answer = std::async(std::launch::async, [&] {
            httplib::Client client("127.0.0.1", port_);
            client.set_read_timeout(10);
            httplib::Result result = method == "GET" ? client.Get(path.c_str(), headers)
                                                     : client.Post(path.c_str(), headers, body, "application/json");
            return result ? result->status : -1;
        });
        while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            pump();
        return answer.get();
    }
    httplib::Headers ownHost() const { return {{"Host", host_}}; }

    int port_ = 0;
    std::string token_;
    std::string host_;
};

TEST_F(BridgeSecurityTest, ThePageIsServedOnlyWithTheTokenAndTheServersOwnNames)
{
    EXPECT_EQ(status("GET", "/" + token_ + "/html/monitor.html", ownHost()), 200);
    EXPECT_EQ(status("GET", "/" + token_ + "/.bridge/external.js", ownHost()), 200);

    EXPECT_GE(token_.size(), 32u) << "at least 128 bits";
    std::string otherToken = token_;
    otherToken[0] = otherToken[0] == 'a' ? 'b' : 'a';
    EXPECT_EQ(status("GET", "/html/monitor.html", ownHost()), 403);
    EXPECT_EQ(status("GET", "/" + otherToken + "/html/monitor.html", ownHost()), 403);
    const std::string page = "/" + token_ + "/html/monitor.html";
    EXPECT_EQ(status("GET", page, {{"Host", "localhost:" + std::to_string(port_)}}), 403);
    EXPECT_EQ(status("GET", page, {{"Host", "evil.example"}}), 403);
    EXPECT_EQ(status("GET", page, {{"Host", host_}, {"Origin", "http://evil.example"}}), 403);
    EXPECT_EQ(status("GET", page, {{"Host", host_}, {"Sec-Fetch-Site", "cross-site"}}), 403);
}

TEST_F(BridgeSecurityTest, NothingOutsideThePageFolderIsServed)
{
    // The program's own folder holds the executable and its language libraries.
    for (const std::string path : {"../resource-en.dll", "html/../../resource-en.dll", "html/%2e%2e/%2e%2e/resource-en.dll",
                                   "html/..%2f..%2fresource-en.dll", "..%5cresource-en.dll", "%2fetc%2fpasswd",
                                   "html/.bridge/../monitor.html"}) {
        const int answer = status("GET", "/" + token_ + "/" + path, ownHost());
        EXPECT_TRUE(answer == 403 || answer == 404 || answer == 400) << path << " answered " << answer;
    }
    EXPECT_EQ(status("GET", "/" + token_ + "/html/no-such-page.html", ownHost()), 404);
}

TEST_F(BridgeSecurityTest, TheExternalObjectAnswersOnlyTheLiveSession)
{
    const std::string link = R"({"method":"call","arguments":["this.link","C:\\Windows\\System32\\calc.exe"]})";
    const std::string call = "/" + token_ + "/.bridge/call";
    const std::string origin = "http://" + host_;
    EXPECT_EQ(status("POST", call, {{"Host", host_}, {"Origin", origin}}, link), 403) << "no session";
    EXPECT_EQ(status("POST", call, {{"Host", host_}, {"Origin", origin}, {"X-Monovue-Session", "guess"}}, link), 403);
    EXPECT_EQ(status("POST", call, {{"Host", host_}, {"X-Monovue-Session", ""}}, link), 403) << "no Origin";
    EXPECT_EQ(status("POST", "/" + token_ + "/.bridge/ack", {{"Host", host_}, {"Origin", origin}},
                     R"({"seq":1,"outcome":"invoked"})"),
              403);
    EXPECT_TRUE(machine().component<sim::ShellLaunches>().launches().empty());
}

} // namespace
} // namespace test
