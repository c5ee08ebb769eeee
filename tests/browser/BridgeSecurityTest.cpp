// What the page server refuses, and that it goes on serving the page meanwhile: requests without
// the page's cookie, with a used entry key, from another Host or Origin, for a file outside the
// page folder, page-script calls outside the live session (this.link included), malformed and
// oversized requests and connections that trickle their headers. No browser is needed: the
// requests are made as an attacker would make them.
#include "BridgeClientTest.h"

#include "support/MachineFiles.h"

#include <IconFiles.h>
#include <presenter/CurrentProduct.h>

#include <posix/PageAnnouncement.h>

#include <sim/ShellLaunches.h>

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

namespace test {
namespace {

class BridgeSecurityTest : public BridgeClientTest {
protected:
    void SetUp() override
    {
        openDialog();
        readAddress();
    }

    // The page with the cookie, as the browser loads it: served, with its policy.
    void expectPageServed(const std::string& cookie, const std::string& after)
    {
        const HttpAnswer page = exchange(httpRequest("GET", dialog_ + "/html/index.html", {{"Host", host_}, {"Cookie", cookie}}));
        EXPECT_EQ(page.status, 200) << "after " << after;
        EXPECT_NE(page.body.find("<title>TAVO Monovue</title>"), std::string::npos) << "after " << after;
        EXPECT_NE(page.header("content-security-policy").find("default-src 'self'"), std::string::npos)
            << "after " << after;
    }
};

TEST_F(BridgeSecurityTest, TheBrowserIsHandedAFileOnlyTheUserReadsAndItsKeyServesOnce)
{
    // The browser is a script that notes its command line, as any local user can read it.
    const std::filesystem::path folder = machine().root() / "browser";
    std::filesystem::create_directories(folder);
    const std::filesystem::path script = folder / "browser.sh";
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > " << (folder / "arguments.part").string() << "\nmv "
                          << (folder / "arguments.part").string() << " " << (folder / "arguments").string() << "\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    setenv("MONOVUE_BROWSER", script.c_str(), 1);
    browser::announcePage(address_);
    unsetenv("MONOVUE_BROWSER");
    // The script is a host process of its own: a minute of the host's time for a busy host to run it.
    for (int i = 0; i < 1200 && !std::filesystem::exists(folder / "arguments"); ++i)
        usleep(50000);
    std::string commandLine;
    std::getline(std::ifstream(folder / "arguments"), commandLine);

    const std::string key = entryPath_.substr(dialog_.size() + std::string("/.bridge/enter/").size(), 64);
    ASSERT_EQ(commandLine.rfind("file:///", 0), 0u) << commandLine;
    EXPECT_EQ(commandLine.find(key), std::string::npos);
    EXPECT_EQ(commandLine.find(std::to_string(port_)), std::string::npos);
    const std::string file = commandLine.substr(std::string("file://").size());
    struct stat fileStatus{};
    struct stat folderStatus{};
    ASSERT_EQ(stat(file.c_str(), &fileStatus), 0);
    ASSERT_EQ(stat(std::filesystem::path(file).parent_path().c_str(), &folderStatus), 0);
    EXPECT_EQ(fileStatus.st_mode & 0777, 0600u);
    EXPECT_EQ(folderStatus.st_mode & 0777, 0700u);
    EXPECT_EQ(fileStatus.st_uid, getuid());
    std::stringstream opening;
    opening << std::ifstream(file).rdbuf();
    EXPECT_NE(opening.str().find("url=" + address_ + "\""), std::string::npos) << opening.str();

    // The first load gets the cookie, out of page script's reach; the key is then spent.
    const HttpAnswer first = exchange(httpRequest("GET", entryPath_, {{"Host", host_}}));
    EXPECT_EQ(first.status, 200);
    const std::string setCookie = first.header("set-cookie");
    EXPECT_NE(setCookie.find("HttpOnly"), std::string::npos) << setCookie;
    EXPECT_NE(setCookie.find("SameSite=Strict"), std::string::npos) << setCookie;
    EXPECT_NE(first.body.find("url=" + dialog_ + "/html/index.html"), std::string::npos) << first.body;
    EXPECT_EQ(status("GET", entryPath_, {{"Host", host_}}), 403) << "a used key";
    EXPECT_EQ(status("GET", dialog_ + "/html/index.html", {{"Host", host_}}), 403) << "no cookie";
    expectPageServed(setCookie.substr(0, setCookie.find(';')), "the first load");
}

TEST_F(BridgeSecurityTest, HostileRequestsAreRefusedAndThePageIsStillServed)
{
    const std::string cookie = enter();
    LoopbackClient stream(port_);
    const std::string session = openSession(stream, cookie);
    ASSERT_FALSE(session.empty());
    const std::string call = R"({"method":"getData","arguments":["ddc.vcp16"]})";
    const Headers page{{"Host", host_}, {"Cookie", cookie}, {"Origin", origin_}, {"X-Monovue-Session", session}};
    auto without = [&](const std::string& name) {
        Headers headers;
        for (const auto& header : page) {
            if (header.first != name)
                headers.push_back(header);
        }
        return headers;
    };
    auto with = [&](const std::string& name, const std::string& value) {
        Headers headers = without(name);
        headers.emplace_back(name, value);
        return headers;
    };
    // The page's own call is answered: the cases below differ from it in one thing each.
    const HttpAnswer own = exchange(httpRequest("POST", dialog_ + "/.bridge/call", page, call));
    ASSERT_EQ(own.status, 200);
    ASSERT_NE(own.body.find("ddc.vcp16"), std::string::npos) << own.body;

    std::string otherCookie = cookie;
    otherCookie.back() = otherCookie.back() == 'a' ? 'b' : 'a';
    const struct {
        const char* what;
        std::string request;
        int status;
    } kCases[] = {
        {"no cookie", httpRequest("GET", dialog_ + "/html/index.html", {{"Host", host_}}), 403},
        {"a wrong cookie", httpRequest("GET", dialog_ + "/html/index.html", {{"Host", host_}, {"Cookie", otherCookie}}), 403},
        {"a page outside the dialog's addresses", httpRequest("GET", "/html/index.html", page), 403},
        {"a dialog not open", httpRequest("GET", "/dialog/99999/html/index.html", page), 403},
        {"a used entry key", httpRequest("GET", entryPath_, {{"Host", host_}}), 403},
        {"a made-up entry key", httpRequest("GET", dialog_ + "/.bridge/enter/" + std::string(64, 'a') + "/html/index.html", {{"Host", host_}}), 403},
        {"another Host", httpRequest("GET", dialog_ + "/html/index.html", with("Host", "localhost:" + std::to_string(port_))), 403},
        {"no Host", httpRequest("GET", dialog_ + "/html/index.html", without("Host")), 403},
        {"a foreign Origin", httpRequest("POST", dialog_ + "/.bridge/call", with("Origin", "http://evil.example"), call), 403},
        {"a POST without Origin", httpRequest("POST", dialog_ + "/.bridge/call", without("Origin"), call), 403},
        {"a POST without the session", httpRequest("POST", dialog_ + "/.bridge/call", without("X-Monovue-Session"), call), 403},
        {"a guessed session", httpRequest("POST", dialog_ + "/.bridge/call", with("X-Monovue-Session", "guess"), call), 403},
        {"another site's request", httpRequest("GET", dialog_ + "/html/index.html", with("Sec-Fetch-Site", "cross-site")), 403},
        {"an acknowledgement outside the session", httpRequest("POST", dialog_ + "/.bridge/ack", without("X-Monovue-Session"), R"({"seq":1,"outcome":"invoked"})"), 403},
        {"an unknown method", httpRequest("PUT", dialog_ + "/html/index.html", page, "x"), 405},
        {"a malformed request line", "GET /html/index.html\r\nHost: " + host_ + "\r\n\r\n", 400},
        {"a target that is no path", "GET http://evil.example/ HTTP/1.1\r\nHost: " + host_ + "\r\n\r\n", 400},
        {"a header without a name", "GET / HTTP/1.1\r\nHost: " + host_ + "\r\n: x\r\n\r\n", 400},
        {"two lengths", "POST " + dialog_ + "/.bridge/call HTTP/1.1\r\nHost: " + host_ + "\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\n{}", 400},
        {"a body in chunks", "POST " + dialog_ + "/.bridge/call HTTP/1.1\r\nHost: " + host_ + "\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 501},
        {"an oversized body", "POST " + dialog_ + "/.bridge/call HTTP/1.1\r\nHost: " + host_ + "\r\nContent-Length: 10000000\r\n\r\n", 413},
        {"oversized headers", "GET / HTTP/1.1\r\nHost: " + host_ + "\r\nX-Fill: " + std::string(20000, 'x') + "\r\n\r\n", 431},
        {"too many headers", "GET / HTTP/1.1\r\nHost: " + host_ + "\r\n" + [] {
             std::string many;
             for (int i = 0; i < 100; ++i)
                 many += "X-" + std::to_string(i) + ": x\r\n";
             return many;
         }() + "\r\n", 431},
    };
    for (const auto& hostile : kCases) {
        EXPECT_EQ(exchange(hostile.request).status, hostile.status) << hostile.what;
        expectPageServed(cookie, hostile.what);
    }

    // A malformed call within the session is answered as one, and nothing runs.
    for (const std::string body : {std::string("{"), std::string(R"({"method":"call","arguments":[{"x":1}]})"),
                                   std::string(200000, '[')}) {
        const HttpAnswer answer = exchange(httpRequest("POST", dialog_ + "/.bridge/call", page, body));
        EXPECT_EQ(answer.status, 200);
        // A body that is no JSON object (no answer at all) fails here with the body, not as a throw.
        const nlohmann::json reply = nlohmann::json::parse(answer.body, nullptr, false);
        EXPECT_EQ(reply.is_object() ? reply.value("status", "") : "", "malformed call") << answer.body;
    }
    const std::string link = R"({"method":"call","arguments":["this.link","C:\\Windows\\System32\\calc.exe"]})";
    EXPECT_EQ(status("POST", dialog_ + "/.bridge/call", without("X-Monovue-Session"), link), 403);
    EXPECT_TRUE(machine().component<sim::ShellLaunches>().launches().empty());
    expectPageServed(cookie, "the malformed calls");
}

TEST_F(BridgeSecurityTest, ConnectionsThatTrickleOrSayNothingDoNotKeepThePageFromBeingServed)
{
    const std::string cookie = enter();
    // Idle and trickling connections beside the page's own.
    std::vector<std::unique_ptr<LoopbackClient>> strangers;
    for (int i = 0; i < 24; ++i) {
        strangers.push_back(std::make_unique<LoopbackClient>(port_));
        ASSERT_TRUE(strangers.back()->connected());
        if (i % 2 == 0)
            strangers.back()->send("GET /html/index.html HTTP/1.1\r\nHo");
    }
    LoopbackClient stream(port_);
    const std::string session = openSession(stream, cookie);
    ASSERT_FALSE(session.empty());
    const Headers page{{"Host", host_}, {"Cookie", cookie}, {"Origin", origin_}, {"X-Monovue-Session", session}};
    for (int round = 0; round < 3; ++round) {
        for (auto& stranger : strangers)
            stranger->send("s");
        const HttpAnswer answer =
            exchange(httpRequest("POST", dialog_ + "/.bridge/call", page, R"({"method":"getData","arguments":["ddc.vcp16"]})"));
        EXPECT_EQ(answer.status, 200) << "round " << round;
        expectPageServed(cookie, "round " + std::to_string(round));
    }
    // None of them is served for long: each is closed without an answer it could use.
    for (auto& stranger : strangers) {
        stranger->send("t");
        EXPECT_TRUE(stranger->closedByServer(30));
    }
}

TEST_F(BridgeSecurityTest, NothingOutsideThePageFolderIsServed)
{
    const std::string cookie = enter();
    const Headers headers{{"Host", host_}, {"Cookie", cookie}};
    // The program's own folder holds the executable and its language libraries.
    for (const std::string path : {"/../resource-en.dll", "/html/../../resource-en.dll", "/html/%2e%2e/%2e%2e/resource-en.dll",
                                   "/html/..%2f..%2fresource-en.dll", "/..%5cresource-en.dll", "/%2fetc%2fpasswd",
                                   "/html/.bridge/../index.html", "/.bridge/enter/../../resource-en.dll"}) {
        const int answer = status("GET", dialog_ + path, headers);
        EXPECT_TRUE(answer == 403 || answer == 404 || answer == 400) << path << " answered " << answer;
    }
    EXPECT_EQ(status("GET", dialog_ + "/html/no-such-page.html", headers), 404);
}

// The page shows each application's icon from the product's icon folder, which the bridge
// serves by plain file name beside the page, under the page's own checks.
class BridgeIconTest : public BridgeSecurityTest {
protected:
    void SetUp() override
    {
        startProduct();
        BridgeSecurityTest::SetUp();
        folder_ = VMK::ApplicationIconFolder(VMK::currentStorage());
        ASSERT_FALSE(folder_.empty());
        ASSERT_TRUE(VMK::CreateIconFolder(folder_));
    }

    std::wstring folder_;
};

TEST_F(BridgeIconTest, TheIconFolderIsServedToThePageAndNothingBesideIt)
{
    // The files the icon writer makes, one picture the user put there, and a secret next to the folder.
    const struct {
        std::wstring name;
        std::string url;
        std::string type;
    } kServed[] = {
        {L"Maler.png", "Maler.png", "image/png"},
        {L"Micro Paint \u00e9.png", "Micro%20Paint%20%C3%A9.png", "image/png"},
        {VMK::IconFilePath(L"", L"..\\x").substr(1), "..%5Fx.png", "image/png"},
        {L"photo.jpg", "photo.jpg", "image/jpeg"},
    };
    for (const auto& served : kServed)
        ASSERT_TRUE(test::writeFileText(folder_ + L"\\" + served.name, "picture of " + served.url));
    const std::wstring parent = folder_.substr(0, folder_.rfind(L'\\'));
    ASSERT_TRUE(test::writeFileText(parent + L"\\secret.png", "secret"));
    ASSERT_TRUE(test::writeFileText(folder_ + L"\\notes.txt", "secret"));

    const std::string cookie = enter();
    const Headers page{{"Host", host_}, {"Cookie", cookie}};
    for (const auto& served : kServed) {
        const HttpAnswer answer = exchange(httpRequest("GET", dialog_ + "/.appsync_icons/" + served.url, page));
        EXPECT_EQ(answer.status, 200) << served.url;
        EXPECT_EQ(answer.body, "picture of " + served.url);
        EXPECT_EQ(answer.header("content-type"), served.type) << served.url;
    }

    // The page's checks hold for the pictures as for the page.
    const std::string maler = dialog_ + "/.appsync_icons/Maler.png";
    EXPECT_EQ(status("GET", maler, {{"Host", host_}}), 403) << "no cookie";
    EXPECT_EQ(status("GET", maler, {{"Host", "localhost:" + std::to_string(port_)}, {"Cookie", cookie}}), 403);
    EXPECT_EQ(status("GET", maler, {{"Host", host_}, {"Cookie", cookie}, {"Origin", "http://evil.example"}}), 403);
    EXPECT_EQ(status("GET", maler, {{"Host", host_}, {"Cookie", cookie}, {"Sec-Fetch-Site", "cross-site"}}), 403);
    EXPECT_EQ(status("GET", dialog_ + "/.appsync_icons/Gone.png", page), 404);

    for (const std::string path :
         {"/.appsync_icons/../secret.png", "/.appsync_icons/..%2fsecret.png", "/.appsync_icons/..%5csecret.png",
          "/.appsync_icons/%2e%2e%5Csecret.png", "/.appsync_icons/%2E%2E%2Fsecret.png", "/.appsync_icons/sub/x.png",
          "/.appsync_icons/C%3a%5cProgramData%5csecret.png", "/.appsync_icons/notes.txt",
          "/.appsync_icons/notes.txt%00.png", "/.appsync_icons/%zz.png", "/.appsync_icons/Maler.png%", "/.appsync_icons/",
          "/.appsync_icons/CON.png", "/.appsync_icons/lpt1.jpg", "/.appsync_icons/Maler.png:stream.png",
          "/.appsync_icons%2fMaler.png", "/html/../.appsync_icons/Maler.png"}) {
        const HttpAnswer answer = exchange(httpRequest("GET", dialog_ + path, page));
        EXPECT_TRUE(answer.status == 403 || answer.status == 404 || answer.status == 400)
            << path << " answered " << answer.status;
        EXPECT_EQ(answer.body.find("secret"), std::string::npos) << path;
    }
    expectPageServed(cookie, "the icon requests");
}

} // namespace
} // namespace test
