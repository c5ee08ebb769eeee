#pragma once
// Where a dialog's page server and the dialog's thread meet. The browser holds one live
// session at a time: the page's event stream. The program's calls of page functions go out on
// that stream numbered in order, and the page acknowledges each, in the same order. Page script's
// calls of the external object wait here until the dialog's thread has answered them; the
// dialog's thread hears of them through `wake` and takes them from whatever message loop runs.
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
        unanswered,   // no answer came in time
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

    // `wake` is called on a server thread whenever the dialog's thread has something to do.
    explicit PageInbox(std::function<void()> wake);

    // Server threads.
    struct Session {
        std::string id;          // the secret the page sends with its requests
        uint64_t generation = 0; // counts sessions; the stream's key
    };
    // A page's event stream opened: it becomes the live session, and any earlier one ends.
    Session openSession();
    // The next event of the stream `generation`: its text; an empty text when nothing came within
    // `patience` (a keep-alive is due); nullopt when the stream must end.
    std::optional<std::string> nextEvent(uint64_t generation, std::chrono::milliseconds patience);
    // The stream of `generation` ended (the browser went away or the server stops).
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
    // Queues a call of a page function: `event` makes the event's text from the call's number.
    // nullopt when no page is connected.
    std::optional<CallTicket> send(const std::function<std::string(uint64_t sequence)>& event);
    // Waits for the acknowledgement of `ticket`. Returns nullopt early when page calls wait
    // (the caller answers them and waits again); otherwise the acknowledgement, or unanswered
    // at the deadline, or disconnected when the session ended.
    std::optional<PageAck> waitAck(const CallTicket& ticket, Clock::time_point deadline);
    // Nobody will wait for the acknowledgement of `ticket`: it is dropped when it comes.
    void release(const CallTicket& ticket);

private:
    std::function<void()> m_wake;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_closed = false;
    std::string m_sessionId;         // the live session's secret; empty when none
    uint64_t m_generation = 0;       // of the live (or last) session
    bool m_connected = false;        // a session opened that the dialog has not heard of
    std::deque<std::string> m_events;                 // the live stream's events not yet sent
    uint64_t m_nextSequence = 1;                      // of the next call sent
    uint64_t m_nextAcknowledged = 1;                  // the acknowledgement expected next
    std::map<uint64_t, PageAck> m_acks;               // arrived, not yet taken
    std::set<uint64_t> m_released;                    // calls whose acknowledgement nobody takes
    std::vector<PendingCall> m_calls;                 // page calls the dialog has not taken
};

} // namespace browser
