// Every dialog open at once is served by the program's one page server, each at its own
// addresses with its own secrets: the main dialog and a message box side by side. One dialog's
// key, cookie or session opens nothing of the other's, a page gone away ends only its own
// dialog, and the server is gone with the last dialog. The browser is played by the test over
// loopback connections.
#include "BridgeClientTest.h"
#include "ProcessThreads.h"

#include "support/WaitUntil.h"

#include <DisplaySettingConfirmation.h>
#include <messagebox/HtmlMessageBoxDialog.h>

#include <filesystem>
#include <memory>
#include <set>

namespace test {
namespace {

// A view model that records every member the box's page reads and answers "seen <member>".
class RecordingBoxModel : public VMK::IHtmlMsgBoxVM {
public:
    bool getData(std::wstring member, std::wstring& out) override
    {
        members.push_back(member);
        out = L"seen " + member;
        return true;
    }
    bool setData(std::wstring member, const std::wstring&) override
    {
        members.push_back(member);
        return true;
    }
    bool call(std::wstring member, const std::wstring&, std::wstring&) override
    {
        members.push_back(member);
        return true;
    }
    void setTag(INT_PTR value) override { tag = value; }
    INT_PTR getTag() override { return tag; }

    std::vector<std::wstring> members;
    INT_PTR tag = 0;
};

const std::string kMainCall = R"({"method":"getData","arguments":["ddc.vcp16"]})";
const std::string kBoxCall = R"({"method":"getData","arguments":["display.setting"]})";

class DialogsOnOneServerTest : public BridgeClientTest {
protected:
    // The main dialog and, beside it, the confirmation's message box over the bridge, both made.
    void openBoth()
    {
        openDialog();
        readAddress();
        const std::wstring folder = VMK::InstalledPageFolder();
        VMK::HtmlMessageBox::Style style;
        style.caption = false;
        style.centred = true;
        box_ = std::make_unique<VMK::HtmlMessageBoxDialog>(browserPage(folder), folder + L"\\html\\dialog_confirm_change.html",
                                                           &model_, style);
        ASSERT_TRUE(box_->create());
        boxAddress_ = std::make_unique<PageAddress>(boxPage().entryAddress());
    }
    browser::BrowserPage& boxPage() { return static_cast<browser::BrowserPage&>(*box_->view()); }

    Headers caller(const std::string& cookie, const std::string& session) const
    {
        return {{"Host", host_}, {"Cookie", cookie}, {"Origin", origin_}, {"X-Monovue-Session", session}};
    }

    RecordingBoxModel model_;
    std::unique_ptr<VMK::HtmlMessageBoxDialog> box_;
    std::unique_ptr<PageAddress> boxAddress_;
};

TEST_F(DialogsOnOneServerTest, EachDialogIsServedAtItsOwnAddressesWithItsOwnSecretsOnOnePort)
{
    ASSERT_NO_FATAL_FAILURE(openBoth());
    const std::string box = boxAddress_->dialog;
    EXPECT_EQ(boxAddress_->port, port_) << "one server";
    EXPECT_NE(box, dialog_);
    EXPECT_EQ(box.rfind("/dialog/", 0), 0u) << box;

    // One dialog's entry key does not open the other's page, and is not spent there.
    const std::string mainKey = entryPath_.substr(dialog_.size());
    EXPECT_EQ(status("GET", box + mainKey, {{"Host", host_}}), 403);
    const std::string mainCookie = enter();
    const std::string boxCookie = enter(boxAddress_->entryPath);
    ASSERT_FALSE(mainCookie.empty());
    ASSERT_FALSE(boxCookie.empty());
    EXPECT_NE(mainCookie.substr(0, mainCookie.find('=')), boxCookie.substr(0, boxCookie.find('=')));

    const std::string boxPageFile = box + "/html/dialog_confirm_change.html";
    EXPECT_EQ(status("GET", dialog_ + "/html/index.html", {{"Host", host_}, {"Cookie", mainCookie}}), 200);
    EXPECT_EQ(status("GET", boxPageFile, {{"Host", host_}, {"Cookie", boxCookie}}), 200);
    EXPECT_EQ(status("GET", boxPageFile, {{"Host", host_}, {"Cookie", mainCookie}}), 403);
    EXPECT_EQ(status("GET", dialog_ + "/html/index.html", {{"Host", host_}, {"Cookie", boxCookie}}), 403);
    EXPECT_EQ(status("GET", box + "/.bridge/external.js", {{"Host", host_}, {"Cookie", mainCookie}}), 403);

    // Each page's calls reach its own dialog's view models, and only with its own secrets.
    LoopbackClient mainStream(port_);
    LoopbackClient boxStream(port_);
    const std::string mainSession = openSession(mainStream, mainCookie);
    const std::string boxSession = openSessionOf(box, boxStream, boxCookie);
    ASSERT_FALSE(mainSession.empty());
    ASSERT_FALSE(boxSession.empty());
    const HttpAnswer mainAnswer = exchange(httpRequest("POST", dialog_ + "/.bridge/call", caller(mainCookie, mainSession), kMainCall));
    EXPECT_EQ(mainAnswer.status, 200);
    EXPECT_NE(mainAnswer.body.find("ddc.vcp16"), std::string::npos) << mainAnswer.body;
    const HttpAnswer boxAnswer = exchange(httpRequest("POST", box + "/.bridge/call", caller(boxCookie, boxSession), kBoxCall));
    EXPECT_EQ(boxAnswer.status, 200);
    EXPECT_NE(boxAnswer.body.find("seen display.setting"), std::string::npos) << boxAnswer.body;
    ASSERT_EQ(model_.members, std::vector<std::wstring>{L"display.setting"});

    const struct {
        const char* what;
        std::string path;
        Headers headers;
        std::string body;
    } kCrossings[] = {
        {"the main dialog's cookie and session at the box", box + "/.bridge/call", caller(mainCookie, mainSession), kBoxCall},
        {"the main dialog's session with the box's cookie", box + "/.bridge/call", caller(boxCookie, mainSession), kBoxCall},
        {"the box's cookie and session at the main dialog", dialog_ + "/.bridge/call", caller(boxCookie, boxSession), kMainCall},
        {"the box's session with the main dialog's cookie", dialog_ + "/.bridge/call", caller(mainCookie, boxSession), kMainCall},
        {"the main dialog's acknowledgement at the box", box + "/.bridge/ack", caller(mainCookie, mainSession),
         R"({"seq":1,"outcome":"invoked"})"},
    };
    for (const auto& crossing : kCrossings)
        EXPECT_EQ(exchange(httpRequest("POST", crossing.path, crossing.headers, crossing.body)).status, 403) << crossing.what;
    EXPECT_EQ(model_.members.size(), 1u) << "no crossing reached the box's view model";

    // The main dialog's key, refused at the box, still opens the main dialog's page once.
    const PageAddress again(page().entryAddress());
    const std::string againKey = again.entryPath.substr(again.dialog.size());
    EXPECT_EQ(status("GET", box + againKey, {{"Host", host_}}), 403);
    EXPECT_EQ(status("GET", again.entryPath, {{"Host", host_}}), 200);
}

TEST_F(DialogsOnOneServerTest, APageGoneAwayEndsItsOwnDialogOnly)
{
    ASSERT_NO_FATAL_FAILURE(openBoth());
    page().setPageGoneGrace(browser::BrowserPage::kPageGoneGraceMs);
    boxPage().setPageGoneGrace(browser::BrowserPage::kPageGoneGraceMs);
    const std::string box = boxAddress_->dialog;
    const std::string mainCookie = enter();
    const std::string boxCookie = enter(boxAddress_->entryPath);
    auto mainStream = std::make_unique<LoopbackClient>(port_);
    LoopbackClient boxStream(port_);
    ASSERT_FALSE(openSession(*mainStream, mainCookie).empty());
    const std::string boxSession = openSessionOf(box, boxStream, boxCookie);
    ASSERT_FALSE(boxSession.empty());

    // The main dialog's browser window closes.
    mainStream.reset();
    ASSERT_TRUE(waitUntil([&] {
        pump();
        return dialog().isEnded();
    }));
    serveFor(3 * browser::BrowserPage::kPageGoneGraceMs);
    EXPECT_FALSE(box_->isEnded()) << "the box's page is still open";
    EXPECT_FALSE(boxPage().pageGone());
    const HttpAnswer answer = exchange(httpRequest("POST", box + "/.bridge/call", caller(boxCookie, boxSession), kBoxCall));
    EXPECT_EQ(answer.status, 200) << "the box is still served";
}

TEST_F(DialogsOnOneServerTest, TheServerIsGoneWithTheLastDialog)
{
    ASSERT_NO_FATAL_FAILURE(openBoth());
    const std::string mainCookie = enter();
    // The box goes: the main dialog is still served on the same port.
    box_.reset();
    EXPECT_EQ(status("GET", dialog_ + "/html/index.html", {{"Host", host_}, {"Cookie", mainCookie}}), 200);
    closeDialog();
    EXPECT_FALSE(LoopbackClient(port_).connected()) << "the port is closed";

    // Opened again, the dialogs start the server again; what the platform keeps for the
    // program's life started with the first windows, so the threads new now are the server's.
    const std::set<std::string> before = threadIds();
    ASSERT_NO_FATAL_FAILURE(openBoth());
    std::set<std::string> started;
    for (const std::string& id : threadIds()) {
        if (!before.count(id))
            started.insert(id);
    }
    EXPECT_FALSE(started.empty()) << "the server's threads";
    EXPECT_EQ(boxAddress_->port, port_);
    closeDialog();
    EXPECT_TRUE(LoopbackClient(port_).connected()) << "the box is still open";
    box_.reset();
    EXPECT_FALSE(LoopbackClient(port_).connected()) << "the port is closed";
    EXPECT_TRUE(waitUntil([&] {
        const std::set<std::string> now = threadIds();
        for (const std::string& id : started) {
            if (now.count(id))
                return false;
        }
        return true;
    })) << "a thread the server started still runs";
}

} // namespace
} // namespace test
