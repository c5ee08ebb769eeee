// The meeting point of the page server's threads and the dialog's thread.
#include <server/PageInbox.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using browser::PageAck;
using browser::PageInbox;

auto soon()
{
    return PageInbox::Clock::now() + std::chrono::seconds(5);
}

TEST(PageInboxTest, CallsAreAcknowledgedInTheOrderTheyWereSent)
{
    PageInbox inbox(nullptr);
    EXPECT_FALSE(inbox.send([](uint64_t) { return std::string("x"); })) << "no page, no call";
    const PageInbox::Session session = inbox.openSession();
    EXPECT_GE(session.id.size(), 32u);
    const auto first = inbox.send([](uint64_t sequence) { return "first " + std::to_string(sequence); });
    const auto second = inbox.send([](uint64_t sequence) { return "second " + std::to_string(sequence); });
    ASSERT_TRUE(first && second);
    EXPECT_EQ(inbox.nextEvent(session.generation, std::chrono::milliseconds(0)), "first 1");
    EXPECT_EQ(inbox.nextEvent(session.generation, std::chrono::milliseconds(0)), "second 2");

    EXPECT_FALSE(inbox.acknowledge(2, PageAck{PageAck::Outcome::invoked, 0, {}})) << "out of order";
    EXPECT_FALSE(inbox.acknowledge(3, PageAck{PageAck::Outcome::invoked, 0, {}})) << "never sent";
    EXPECT_TRUE(inbox.acknowledge(1, PageAck{PageAck::Outcome::noFunction, 0, {}}));
    EXPECT_TRUE(inbox.acknowledge(2, PageAck{PageAck::Outcome::invoked, 7, {}}));
    EXPECT_EQ(inbox.waitAck(*first, soon())->outcome, PageAck::Outcome::noFunction);
    EXPECT_EQ(inbox.waitAck(*second, soon())->code, 7);

    // A call nobody waits for still takes its place in the order; its acknowledgement is dropped.
    const auto unawaited = inbox.send([](uint64_t) { return std::string("unawaited"); });
    const auto third = inbox.send([](uint64_t) { return std::string("third"); });
    inbox.release(*unawaited);
    EXPECT_FALSE(inbox.acknowledge(4, PageAck{PageAck::Outcome::invoked, 0, {}}));
    EXPECT_TRUE(inbox.acknowledge(3, PageAck{PageAck::Outcome::invoked, 0, {}}));
    EXPECT_TRUE(inbox.acknowledge(4, PageAck{PageAck::Outcome::invoked, 4, {}}));
    EXPECT_EQ(inbox.waitAck(*third, soon())->code, 4);
    EXPECT_EQ(inbox.waitAck(*unawaited, PageInbox::Clock::now())->outcome, PageAck::Outcome::unanswered);
}

TEST(PageInboxTest, AWaitingCallerServesPageCallsAndLearnsOfTheEndOfTheSession)
{
    std::atomic<int> wakes{0};
    PageInbox inbox([&] { ++wakes; });
    const PageInbox::Session session = inbox.openSession();
    EXPECT_TRUE(inbox.takeConnected());
    EXPECT_FALSE(inbox.takeConnected());
    const auto ticket = inbox.send([](uint64_t) { return std::string("call"); });

    std::thread page([&] { EXPECT_EQ(inbox.submitCall("{}", std::chrono::seconds(10)), "answer"); });
    // The page never acknowledges: the wait ends at its deadline, after serving the page's call.
    const auto deadline = PageInbox::Clock::now() + std::chrono::seconds(1);
    std::optional<PageAck> ack;
    while (!(ack = inbox.waitAck(*ticket, deadline))) {
        for (PageInbox::PendingCall& call : inbox.takeCalls())
            call.reply->set_value("answer");
    }
    page.join();
    EXPECT_EQ(ack->outcome, PageAck::Outcome::unanswered);
    EXPECT_GE(wakes.load(), 2);

    const auto later = inbox.send([](uint64_t) { return std::string("later"); });
    inbox.endSession(session.generation);
    EXPECT_EQ(inbox.waitAck(*later, soon())->outcome, PageAck::Outcome::disconnected);
    EXPECT_FALSE(inbox.isLiveSession(session.id));
    EXPECT_FALSE(inbox.nextEvent(session.generation, std::chrono::milliseconds(0)));
}

} // namespace
