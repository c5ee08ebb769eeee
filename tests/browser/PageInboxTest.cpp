// The meeting point of the page server's threads and the dialog's thread.
#include <server/PageInbox.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using browser::PageAck;
using browser::PageInbox;
using Kind = PageInbox::StreamEvent::Kind;

auto soon()
{
    // A generous deadline for waits whose acknowledgement is expected.
    return PageInbox::Clock::now() + std::chrono::seconds(5);
}

PageAck invoked(int32_t code = 0)
{
    return PageAck{PageAck::Outcome::invoked, code, {}};
}

std::string next(PageInbox& inbox, const PageInbox::Session& session)
{
    // A zero timeout makes this return at once; every event that is not a call maps to "(none)".
    const PageInbox::StreamEvent event = inbox.nextEvent(session, std::chrono::milliseconds(0));
    return event.kind == Kind::call ? event.text : "(none)";
}

PageInbox::Session connect(PageInbox& inbox)
{
    // Registers a new page number and opens its session. A failure is recorded by the expectation
    // and an empty Session is returned, so the test carries on.
    const std::optional<PageInbox::Session> session = inbox.openSession(inbox.newPage());
    EXPECT_TRUE(session);
    return session.value_or(PageInbox::Session{});
}

TEST(PageInboxTest, CallsAreAcknowledgedInTheOrderTheyWereSent)
{
    // No wake callback here; the last two tests pass one that counts wakes.
    PageInbox inbox(nullptr);
    EXPECT_FALSE(inbox.send([](uint64_t) { return std::string("x"); })) << "no page, no call";
    const PageInbox::Session session = connect(inbox);
    EXPECT_GE(session.id.size(), 32u);
    // The lambda receives the sequence number the inbox assigns, so the text is built with it: the
    // first call gets 1 and the second gets 2.
    const auto first = inbox.send([](uint64_t sequence) { return "first " + std::to_string(sequence); });
    const auto second = inbox.send([](uint64_t sequence) { return "second " + std::to_string(sequence); });
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(inbox.caughtUp());
    EXPECT_EQ(next(inbox, session), "first 1");
    EXPECT_EQ(next(inbox, session), "second 2");

    // Acknowledgements are accepted only in send order: 2 before 1 is refused, and 3 was never
    // issued.
    EXPECT_FALSE(inbox.acknowledge(2, PageAck{PageAck::Outcome::invoked, 0, {}})) << "out of order";
    EXPECT_FALSE(inbox.acknowledge(3, PageAck{PageAck::Outcome::invoked, 0, {}})) << "never sent";
    // The outcome given here, not a fixed one, is what waitAck hands back for that ticket.
    EXPECT_TRUE(inbox.acknowledge(1, PageAck{PageAck::Outcome::noFunction, 0, {}}));
    EXPECT_TRUE(inbox.acknowledge(2, invoked(7)));
    EXPECT_TRUE(inbox.caughtUp());
    EXPECT_EQ(inbox.waitAck(*first, soon())->outcome, PageAck::Outcome::noFunction);
    EXPECT_EQ(inbox.waitAck(*second, soon())->code, 7);

    // A call nobody waits for still takes its place in the order; its acknowledgement is dropped.
    const auto unawaited = inbox.send([](uint64_t) { return std::string("unawaited"); });
    const auto third = inbox.send([](uint64_t) { return std::string("third"); });
    // Released before it is even delivered, yet it is still delivered ahead of the third call.
    inbox.release(*unawaited);
    EXPECT_EQ(next(inbox, session), "unawaited");
    EXPECT_EQ(next(inbox, session), "third");
    // 4 is refused while 3 is unacknowledged, even though nobody waits for 3.
    EXPECT_FALSE(inbox.acknowledge(4, invoked()));
    EXPECT_TRUE(inbox.acknowledge(3, invoked()));
    EXPECT_TRUE(inbox.acknowledge(4, invoked(4)));
    EXPECT_EQ(inbox.waitAck(*third, soon())->code, 4);
    // A deadline of now means the released ticket's wait ends at once, reporting unanswered.
    EXPECT_EQ(inbox.waitAck(*unawaited, PageInbox::Clock::now())->outcome, PageAck::Outcome::unanswered);
}

TEST(PageInboxTest, ABusyPageGetsAFewCallsAtOnceAndOnlyTheNewestNoticeOfEachName)
{
    PageInbox inbox(nullptr);
    const PageInbox::Session session = connect(inbox);
    // tickets[i] is the i-th send, counting from zero: 0–7 are plain, 8–17 are brightness 1–10, 18
    // is contrast 1, 19 is refresh, 20–29 are brightness 11–20, and 30 is contrast 2.
    std::vector<browser::CallTicket> tickets;
    auto send = [&](const std::string& text, const std::string& key) {
        tickets.push_back(*inbox.send([text](uint64_t) { return text; }, key));
    };
    for (int i = 1; i <= 8; ++i)
        send("plain " + std::to_string(i), "");
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(next(inbox, session), "plain " + std::to_string(i));
    // The page has eight calls it has not acknowledged: the rest wait, newest per name.
    EXPECT_EQ(inbox.nextEvent(session, std::chrono::milliseconds(0)).kind, Kind::keepAlive);
    for (int i = 1; i <= 10; ++i)
        send("brightness " + std::to_string(i), "vcp16");
    send("contrast 1", "vcp18");
    send("refresh", "");
    for (int i = 11; i <= 20; ++i)
        send("brightness " + std::to_string(i), "vcp16");
    send("contrast 2", "vcp18");
    // tickets[8] is brightness 1. It was never delivered, but its wait ends as invoked because
    // brightness 2 replaced it.
    EXPECT_EQ(inbox.waitAck(tickets[8], soon())->outcome, PageAck::Outcome::invoked) << "replaced by a newer value";

    // Acknowledging the eight delivered calls frees the page to receive more.
    for (uint64_t sequence = 1; sequence <= 8; ++sequence)
        EXPECT_TRUE(inbox.acknowledge(sequence, invoked()));
    // The survivors come in send order. Refresh (sequence 20) comes first, then brightness 20
    // (30), then contrast 2 (31); every other keyed notice was replaced.
    EXPECT_EQ(next(inbox, session), "refresh");
    EXPECT_EQ(next(inbox, session), "brightness 20");
    EXPECT_EQ(next(inbox, session), "contrast 2");
    EXPECT_EQ(next(inbox, session), "(none)");
    // Acknowledged in the order sent, whatever their numbers.
    EXPECT_TRUE(inbox.acknowledge(tickets[19].sequence, invoked()));
    EXPECT_TRUE(inbox.acknowledge(tickets[29].sequence, invoked(3)));
    EXPECT_TRUE(inbox.acknowledge(tickets[30].sequence, invoked()));
    EXPECT_EQ(inbox.waitAck(tickets[29], soon())->code, 3);
    EXPECT_TRUE(inbox.caughtUp());
    EXPECT_TRUE(inbox.isLiveSession(session.id));
}

TEST(PageInboxTest, TheNewestCopyOfThePageKeepsTheSession)
{
    PageInbox inbox(nullptr);
    // Two copies of the page get distinct numbers; opening a session for a number ties the live
    // session to that copy.
    const uint64_t older = inbox.newPage();
    const uint64_t newer = inbox.newPage();
    const std::optional<PageInbox::Session> first = inbox.openSession(older);
    ASSERT_TRUE(first);
    const std::optional<PageInbox::Session> second = inbox.openSession(newer);
    ASSERT_TRUE(second);
    // Opening the newer copy's session takes liveness from the older one.
    EXPECT_FALSE(inbox.isLiveSession(first->id));
    EXPECT_TRUE(inbox.isLiveSession(second->id));
    EXPECT_EQ(inbox.nextEvent(*first, std::chrono::milliseconds(0)).kind, Kind::superseded);
    // The older copy connecting again takes nothing from the newer one.
    EXPECT_FALSE(inbox.openSession(older));
    EXPECT_FALSE(inbox.openSession(newer + 1)) << "a number never handed out";
    EXPECT_TRUE(inbox.isLiveSession(second->id));
    // The newer copy reconnecting (its stream broke) takes the session again; its old stream ends.
    const std::optional<PageInbox::Session> again = inbox.openSession(newer);
    ASSERT_TRUE(again);
    // The same copy replacing its own stream ends the old stream with end, not superseded.
    EXPECT_EQ(inbox.nextEvent(*second, std::chrono::milliseconds(0)).kind, Kind::end);
    EXPECT_TRUE(inbox.isLiveSession(again->id));
}

TEST(PageInboxTest, ACopyOfThePageThatReconnectsGetsWhatItHadNotAcknowledged)
{
    PageInbox inbox(nullptr);
    const uint64_t page = inbox.newPage();
    const std::optional<PageInbox::Session> first = inbox.openSession(page);
    ASSERT_TRUE(first);
    const auto send = [&](const std::string& text, const std::string& key) {
        return *inbox.send([text](uint64_t sequence) { return text + " " + std::to_string(sequence); }, key);
    };
    for (int i = 1; i <= 8; ++i)
        send("plain " + std::to_string(i), "");
    // Brightness 9 gets sequence 9 and refresh gets 10. Brightness 10 gets 11 and replaces
    // brightness 9, and contrast 1 gets 12.
    send("brightness 9", "vcp16");
    const browser::CallTicket refresh = send("refresh", "");
    send("brightness 10", "vcp16");
    send("contrast 1", "vcp18");
    // The first eight are on the stream; the page acknowledges two, then its stream breaks.
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(next(inbox, *first), "plain " + std::to_string(i) + " " + std::to_string(i));
    EXPECT_TRUE(inbox.acknowledge(1, invoked()));
    EXPECT_TRUE(inbox.acknowledge(2, invoked()));
    // Sessions are ended by generation, not by id.
    inbox.endSession(first->generation);
    // Refresh was still waiting to be sent, and its wait ends as disconnected once the session
    // ends.
    EXPECT_EQ(inbox.waitAck(refresh, soon())->outcome, PageAck::Outcome::disconnected);
    EXPECT_FALSE(inbox.send([](uint64_t) { return std::string("while away"); })) << "no page, no call";

    // The same copy reconnects: the calls it had not acknowledged come again, under their own
    // numbers and in their order, then the waiting ones, the newest value of each name.
    const std::optional<PageInbox::Session> again = inbox.openSession(page);
    ASSERT_TRUE(again);
    for (int i = 3; i <= 8; ++i)
        EXPECT_EQ(next(inbox, *again), "plain " + std::to_string(i) + " " + std::to_string(i));
    // Each text is rebuilt with its original sequence: refresh keeps 10 and brightness 10 keeps
    // 11.
    EXPECT_EQ(next(inbox, *again), "refresh 10");
    EXPECT_EQ(next(inbox, *again), "brightness 10 11");
    // Calls 3–8 plus 10 and 11 make eight unacknowledged, so contrast 1 waits.
    EXPECT_EQ(next(inbox, *again), "(none)") << "eight unacknowledged";
    EXPECT_FALSE(inbox.acknowledge(4, invoked())) << "out of order";
    EXPECT_TRUE(inbox.acknowledge(3, invoked()));
    // Acknowledging 3 leaves seven outstanding, so contrast 1 (12) goes out.
    EXPECT_EQ(next(inbox, *again), "contrast 1 12");
    // 9 is absent because brightness 9 was replaced before it was ever sent.
    for (const uint64_t sequence : {4, 5, 6, 7, 8, 10, 11, 12})
        EXPECT_TRUE(inbox.acknowledge(sequence, invoked()));
    EXPECT_TRUE(inbox.caughtUp());

    // It reconnects before its broken stream was noticed: the same.
    send("late", "");
    EXPECT_EQ(next(inbox, *again), "late 13");
    // The still-open session is replaced directly, without endSession, and call 13 is delivered
    // again on the new stream.
    const std::optional<PageInbox::Session> third = inbox.openSession(page);
    ASSERT_TRUE(third);
    EXPECT_EQ(inbox.nextEvent(*again, std::chrono::milliseconds(0)).kind, Kind::end);
    EXPECT_EQ(next(inbox, *third), "late 13");
    EXPECT_TRUE(inbox.acknowledge(13, invoked()));

    // A newer copy of the page starts afresh: the older copy's calls are not its own.
    const auto waiting = send("for the older copy", "");
    inbox.endSession(third->generation);
    // A fresh page number makes the pending call disconnected instead of redelivered.
    const std::optional<PageInbox::Session> newer = inbox.openSession(inbox.newPage());
    ASSERT_TRUE(newer);
    EXPECT_EQ(inbox.waitAck(waiting, soon())->outcome, PageAck::Outcome::disconnected);
    EXPECT_EQ(next(inbox, *newer), "(none)");
    EXPECT_TRUE(inbox.caughtUp());
}

TEST(PageInboxTest, AWaitingCallerServesPageCallsAndLearnsOfTheEndOfTheSession)
{
    std::atomic<int> wakes{0};
    // The callback counts how often the inbox wakes the dialog's side.
    PageInbox inbox([&] { ++wakes; });
    const PageInbox::Session session = connect(inbox);
    // takeConnected reports a new connection once, then clears it.
    EXPECT_TRUE(inbox.takeConnected());
    EXPECT_FALSE(inbox.takeConnected());
    const auto ticket = inbox.send([](uint64_t) { return std::string("call"); });

    // The page's thread blocks in submitCall, up to ten seconds, until the dialog side sets the
    // reply.
    std::thread page([&] { EXPECT_EQ(inbox.submitCall("{}", std::chrono::seconds(10)), "answer"); });
    // The page never acknowledges: the wait ends at its deadline, after serving the page's call.
    const auto deadline = PageInbox::Clock::now() + std::chrono::seconds(1);
    std::optional<PageAck> ack;
    // Each empty result from waitAck before the deadline lets the loop take and answer the page's
    // pending calls. Without that, submitCall would block until its own timeout.
    while (!(ack = inbox.waitAck(*ticket, deadline))) {
        for (PageInbox::PendingCall& call : inbox.takeCalls())
            call.reply->set_value("answer");
    }
    page.join();
    EXPECT_EQ(ack->outcome, PageAck::Outcome::unanswered);
    EXPECT_GE(wakes.load(), 2);
    EXPECT_TRUE(inbox.isLiveSession(session.id)) << "a slow page keeps its session";

    const auto later = inbox.send([](uint64_t) { return std::string("later"); });
    inbox.endSession(session.generation);
    // Ending the session settles the outstanding call as disconnected.
    EXPECT_EQ(inbox.waitAck(*later, soon())->outcome, PageAck::Outcome::disconnected);
    EXPECT_FALSE(inbox.isLiveSession(session.id));
    EXPECT_EQ(inbox.nextEvent(session, std::chrono::milliseconds(0)).kind, Kind::end);
}

TEST(PageInboxTest, OnlyTheEndOfTheLiveSessionWakesTheDialogWhichKnowsAPageCameAndWent)
{
    std::atomic<int> wakes{0};
    PageInbox inbox([&] { ++wakes; });
    EXPECT_FALSE(inbox.hadSession());
    const PageInbox::Session first = connect(inbox);
    // The second connect uses a new page number, so first is superseded.
    const PageInbox::Session reloaded = connect(inbox);
    const int woken = wakes.load();
    inbox.endSession(first.generation);
    EXPECT_EQ(wakes.load(), woken) << "the superseded copy's stream ending changes nothing";
    EXPECT_TRUE(inbox.live());
    inbox.endSession(reloaded.generation);
    EXPECT_EQ(wakes.load(), woken + 1);
    EXPECT_FALSE(inbox.live());
    EXPECT_FALSE(inbox.takeConnected()) << "no document to complete";
    // hadSession stays true after the session ends, unlike live.
    EXPECT_TRUE(inbox.hadSession());
}

} // namespace
