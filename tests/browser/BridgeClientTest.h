#pragma once
// Browser tests that speak to the dialog's page server themselves, as a browser (or an attacker)
// would: the entry key exchanged for the cookie, the event stream's session, single requests.
#include "BrowserFixture.h"
#include "LoopbackClient.h"

#include <nlohmann/json.hpp>

#include <future>
#include <string>
#include <utility>
#include <vector>

namespace test {

using Headers = std::vector<std::pair<std::string, std::string>>;

// The parts of a dialog's page address:
// "http://127.0.0.1:<port>/dialog/<number>/.bridge/enter/<key>/html/index.html".
struct PageAddress {
    int port = 0;
    std::string entryPath; // from "/dialog/"
    std::string dialog;    // "/dialog/<number>"

    explicit PageAddress(const std::string& address)
    {
        const size_t portStart = address.find(':', 5) + 1;
        const size_t pathStart = address.find('/', portStart);
        port = std::stoi(address.substr(portStart, pathStart - portStart));
        entryPath = address.substr(pathStart);
        dialog = entryPath.substr(0, entryPath.find("/.bridge/enter/"));
    }
};

class BridgeClientTest : public BrowserTest {
protected:
    // Takes the address of the dialog's page (made before).
    void readAddress()
    {
        address_ = page().entryAddress();
        const PageAddress parts(address_);
        port_ = parts.port;
        entryPath_ = parts.entryPath;
        dialog_ = parts.dialog;
        host_ = "127.0.0.1:" + std::to_string(port_);
        origin_ = "http://" + host_;
    }

    // One request on a connection of its own, made on another thread while this one serves the
    // dialog (unless `serveDialog` says otherwise), as the program does; status 0 when no answer
    // came.
    HttpAnswer exchange(const std::string& bytes, bool serveDialog = true)
    {
        auto answer = std::async(std::launch::async, [this, bytes] {
            LoopbackClient client(port_);
            client.send(bytes);
            return client.read(20).value_or(HttpAnswer{});
        });
        while (answer.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
            if (serveDialog)
                pump();
        }
        return answer.get();
    }
    // Serves the dialog (and every other on this thread) for `milliseconds` of machine time.
    void serveFor(ULONGLONG milliseconds)
    {
        const ULONGLONG start = GetTickCount64();
        while (GetTickCount64() - start < milliseconds) {
            pump();
            Sleep(5);
        }
    }
    int status(const std::string& method, const std::string& path, const Headers& headers, const std::string& body = {})
    {
        return exchange(httpRequest(method, path, headers, body)).status;
    }

    // The entry key exchanged for the page's cookie, as the browser's first load does (of the
    // dialog's page, or of the page whose entry path is given).
    std::string enter() { return enter(entryPath_); }
    std::string enter(const std::string& entryPath)
    {
        const HttpAnswer answer = exchange(httpRequest("GET", entryPath, {{"Host", host_}}));
        EXPECT_EQ(answer.status, 200);
        const std::string cookie = answer.header("set-cookie");
        return cookie.substr(0, cookie.find(';'));
    }

    // The page's event stream, opened on `stream` for the copy of the page that loaded our
    // script last (of the dialog, or of the dialog at the addresses `dialog`); the live
    // session's secret.
    std::string openSession(LoopbackClient& stream, const std::string& cookie, bool serveDialog = true)
    {
        return openSessionOf(dialog_, stream, cookie, serveDialog);
    }
    std::string openSessionOf(const std::string& dialog, LoopbackClient& stream, const std::string& cookie,
                              bool serveDialog = true)
    {
        const std::string script =
            exchange(httpRequest("GET", dialog + "/.bridge/external.js", {{"Host", host_}, {"Cookie", cookie}}), serveDialog)
                .body;
        const size_t number = script.find("const page = ") + std::string("const page = ").size();
        const std::string page = script.substr(number, script.find(';', number) - number);
        stream.send(httpRequest("GET", dialog + "/.bridge/events?page=" + page, {{"Host", host_}, {"Cookie", cookie}}));
        const std::optional<HttpAnswer> head = stream.read();
        if (!head || head->status != 200)
            return {};
        std::string hello = head->body;
        if (hello.find("\n\n") == std::string::npos)
            hello += stream.readUntil("\n\n");
        const size_t data = hello.find("data: ");
        return nlohmann::json::parse(hello.substr(data + 6, hello.find("\n\n") - data - 6))["session"];
    }

    std::string address_;
    std::string entryPath_;
    std::string dialog_; // the dialog's addresses: "/dialog/<number>"
    int port_ = 0;
    std::string host_;
    std::string origin_;
};

} // namespace test
