// Calls into page script: queued on the dialog's window thread, run from its message loop,
// each with its own arguments; keyed updates replace each other while queued; a function the
// page lacks is logged and the call is lost.
#include "UiFixture.h"

#include <presenter/JSJob.h>

#include <algorithm>

namespace {

using Calls = std::vector<std::vector<std::wstring>>;

class PageCallsTest : public test::UiTest {
protected:
    void SetUp() override
    {
        startProduct();
        openDialog();
        page().defineFunction(L"update_Data", nullptr);
    }

    bool logged(const std::wstring& line)
    {
        const auto lines = debugLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(PageCallsTest, PageCallsWaitForTheDialogsMessageLoop)
{
    presenter().update(LR"({"name":"a"})");
    EXPECT_TRUE(page().calls().empty()); // never run at once, even on the dialog's own thread
    pump();
    EXPECT_EQ(page().callsOf(L"update_Data"), (Calls{{LR"({"name":"a"})"}}));
}

TEST_F(PageCallsTest, KeyedUpdatesQueuedTogetherReachThePageOnceWithTheLastText)
{
    presenter().updateKeyed(5, 1, L"first");
    presenter().updateKeyed(5, 2, L"second");
    presenter().updateKeyed(5, 3, L"third");
    presenter().updateKeyed(6, 1, L"other");
    pump();
    EXPECT_EQ(page().callsOf(L"update_Data"), (Calls{{L"third"}, {L"other"}}));
}

TEST_F(PageCallsTest, EveryQueuedCallKeepsItsOwnArgumentsInOrder)
{
    page().defineFunction(L"f", nullptr);
    page().defineFunction(L"g", nullptr);
    auto post = [this](const wchar_t* function, std::list<std::wstring> arguments) {
        std::shared_ptr<VMK::IVMKJob> job =
            std::make_shared<VMK::JSJob>(&dialog(), function, std::move(arguments));
        EXPECT_TRUE(presenter().postJob(&job, nullptr));
    };
    post(L"f", {L"a", L"b", L"c"});
    post(L"g", {L"x"});
    post(L"f", {});
    pump();
    ASSERT_EQ(page().calls().size(), 3u);
    EXPECT_EQ(page().calls()[0].arguments, (std::vector<std::wstring>{L"a", L"b", L"c"}));
    EXPECT_EQ(page().calls()[1].arguments, (std::vector<std::wstring>{L"x"}));
    EXPECT_TRUE(page().calls()[2].arguments.empty());
}

TEST_F(PageCallsTest, AFunctionThePageLacksIsLoggedAndTheCallLost)
{
    presenter().callJs(L"f", L"1");
    pump();
    EXPECT_TRUE(logged(L"[RunJScript] Function does not exist: f\n"));
    // Defining it later does not bring the call back.
    page().defineFunction(L"f", nullptr);
    pump();
    EXPECT_TRUE(page().callsOf(L"f").empty());
}

TEST_F(PageCallsTest, WithoutADocumentTheJobAnswersFalse)
{
    page().navigate(L"about:blank"); // unloaded until the loop completes the navigation
    VMK::JSJob job(&dialog(), L"update_Data", {L"x"});
    EXPECT_FALSE(job.run(nullptr).parse<bool>());
    pump();
    EXPECT_TRUE(job.run(nullptr).parse<bool>());
    EXPECT_EQ(page().callsOf(L"update_Data"), (Calls{{L"x"}}));
}

TEST_F(PageCallsTest, ADocumentWithoutScriptIsLogged)
{
    page().setScriptEnabled(false);
    presenter().callJs(L"update_Data", L"x");
    pump();
    EXPECT_TRUE(logged(L"[RunJScript] Failed to execute: update_Data\n"));
}

} // namespace
