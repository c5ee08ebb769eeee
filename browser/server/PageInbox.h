#pragma once
// Where a dialog's page server and the dialog's thread meet. The browser holds one live
// session at a time: the event stream of the newest copy of the page (each load of our script
// is numbered; an older copy's stream is told that it was superseded and ends, and its page
// stops connecting). The program's calls of page functions go out on that stream numbered in
// order, and the page acknowledges each, in the same order. A page that is busy does not lose
// its session: at most `kInFlight` calls wait for it on the stream, the rest wait here, where a
// later notice of the same name replaces an earlier one (the page needs only the newest value),
// and the page catches up when it reads on. A copy of the page whose stream broke and that
// reconnects gets again what it had not acknowledged. Page script's calls of the external object wait
// here until the dialog's thread has answered them; the dialog's thread hears of them through
// `wake` and takes them from whatever message loop runs.
//
// Server threads use the first group of members, the dialog's thread the second. Everything is
// guarded by one lock; waits end on a change, on their deadline, or when the inbox closes.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace browser {

// What the page answered to one call of a page function.
struct PageAck {
    enum class Outcome {
        invoked,      // the function ran; `code` is 0, or an exception code when it threw
        noFunction,   // the page defines no function of that name
        unanswered,   // no answer came in time (the call still reaches the page in its turn)
        disconnected, // the session ended before the answer
    };
    Outcome outcome = Outcome::unanswered;
    int32_t code = 0;
    std::optional<std::string> result; // JSON text of what a bridge function answered
};

// One call of a page function on its way: the session it went to and its number there.
struct CallTicket {
    uint64_t generation = 0;
    uint64_t sequence = 0;
};

class PageInbox {
public:
    using Clock = std::chrono::steady_clock;
    // Calls sent on the stream and not yet acknowledged, at most.
    static constexpr size_t kInFlight = 8;

    // `wake` is called on a server thread whenever the dialog's thread has something to do.
    explicit PageInbox(std::function<void()> wake);

    // Server threads.
    // A number for a copy of the page that loads our script; later copies get higher numbers.
    uint64_t newPage();
    struct Session {
        std::string id;          // the secret the page sends with its requests
        uint64_t generation = 0; // counts sessions; the stream's key
        uint64_t page = 0;       // the copy of the page that holds it
    };
    // A page's event stream opened: it becomes the live session, and any earlier one ends;
    // nullopt when a newer copy of the page holds the session (this one is superseded).
    std::optional<Session> openSession(uint64_t page);
    struct StreamEvent {
        enum class Kind { call, keepAlive, superseded, end };
        Kind kind = Kind::end;
        std::string text; // of a call
    };
    // The next event of the stream of `session`: a call, a keep-alive when nothing came within
    // `patience`, or the stream's end (superseded when a newer copy of the page took over).
    StreamEvent nextEvent(const Session& session, std::chrono::milliseconds patience);
    // The stream of `generation` ended (the browser went away or the server stops); when it was
    // the live session, the dialog's thread is woken.
    void endSession(uint64_t generation);
    // Whether `id` is the live session's secret.
    bool isLiveSession(const std::string& id) const;
    // Page script calls the external object with `body` (JSON); waits for the dialog thread's
    // answer. nullopt when none came within `patience` or the inbox closed.
    std::optional<std::string> submitCall(std::string body, std::chrono::milliseconds patience);
    // The live page acknowledged call `sequence`; false when that is not the next one awaited.
    bool acknowledge(uint64_t sequence, PageAck ack);
    // Ends the stream and refuses every waiting and later request.
    void close();

    // The dialog's thread.
    struct PendingCall {
        std::string body;                                 // JSON as the page sent it
        std::shared_ptr<std::promise<std::string>> reply; // set with the answer's JSON
    };
    std::vector<PendingCall> takeCalls();
    // True once for every session opened since the last ask.
    bool takeConnected();
    bool live() const;
    // Whether a copy of the page ever opened a session (it may have ended since).
    bool hadSession() const;
    // Whether the page has acknowledged every call sent to it.
    bool caughtUp() const;
    // Queues a call of a page function: `event` makes the event's text from the call's number.
    // A call with a `replaces` key takes the place of a call with that key still waiting here.
    // nullopt when no page is connected.
    std::optional<CallTicket> send(const std::function<std::string(uint64_t sequence)>& event,
                                   const std::string& replaces = {});
    // Waits for the acknowledgement of `ticket`. Returns nullopt early when page calls wait
    // (the caller answers them and waits again); otherwise the acknowledgement (invoked for a
    // call replaced by a newer one), or unanswered at the deadline, or disconnected when the
    // session ended.
    std::optional<PageAck> waitAck(const CallTicket& ticket, Clock::time_point deadline);
    // Nobody will wait for the acknowledgement of `ticket`: it is dropped when it comes.
    void release(const CallTicket& ticket);

private:
    struct Queued {
        uint64_t sequence = 0;
        std::string replaces; // key, or empty
        std::string text;
    };
    bool ended(const Session& session) const;

    std::function<void()> m_wake;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_closed = false;
    uint64_t m_pages = 0;            // copies of the page numbered so far
    uint64_t m_newestPage = 0;       // the newest copy that opened a session
    std::string m_sessionId;         // the live session's secret; empty when none
    uint64_t m_generation = 0;       // of the live (or last) session
    bool m_connected = false;        // a session opened that the dialog has not heard of
    std::deque<Queued> m_queued;     // the live stream's calls not yet sent
    std::deque<Queued> m_inFlight;   // sent, awaiting their acknowledgement, in order
    uint64_t m_nextSequence = 1;     // of the next call queued
    std::map<uint64_t, PageAck> m_acks; // arrived, not yet taken
    std::set<uint64_t> m_released;      // calls whose acknowledgement nobody takes
    std::set<uint64_t> m_replaced;      // calls a newer one replaced, not yet taken
    std::vector<PendingCall> m_calls;   // page calls the dialog has not taken
};

} // namespace browser
