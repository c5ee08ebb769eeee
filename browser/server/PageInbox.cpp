#include "PageInbox.h"

#include "RandomToken.h"

#include <algorithm>

namespace browser {

PageInbox::PageInbox(std::function<void()> wake) : m_wake(std::move(wake)) {}

uint64_t PageInbox::newPage()
{
    std::lock_guard lock(m_mutex);
    return ++m_pages;
}

std::optional<PageInbox::Session> PageInbox::openSession(uint64_t page)
{
    Session session{randomToken(16), 0, page};
    {
        std::lock_guard lock(m_mutex);
        // Only copies the server numbered may connect, and an older one never takes over again.
        if (m_closed || page == 0 || page > m_pages || page < m_newestPage)
            return std::nullopt;
        if (page == m_newestPage) {
            // The same copy reconnects after its stream broke: the calls it has not acknowledged
            // come again, in their order and under their numbers (the page answers one it ran
            // before the break without running it twice). Whoever waited for their answers
            // learned that the earlier session ended, so those answers go nowhere.
            m_queued.insert(m_queued.begin(), m_inFlight.begin(), m_inFlight.end());
            m_inFlight.clear();
            for (const Queued& call : m_queued)
                m_released.insert(call.sequence);
        } else {
            // A newer copy is a new document: the older copy's calls are not its own.
            m_queued.clear();
            m_inFlight.clear();
            m_released.clear();
        }
        m_acks.clear();
        m_replaced.clear();
        m_newestPage = page;
        session.generation = ++m_generation;
        m_sessionId = session.id;
        m_connected = true;
    }
    m_changed.notify_all();
    if (m_wake)
        m_wake();
    return session;
}

bool PageInbox::ended(const Session& session) const
{
    return m_closed || session.generation != m_generation || m_sessionId.empty();
}

PageInbox::StreamEvent PageInbox::nextEvent(const Session& session, std::chrono::milliseconds patience)
{
    std::unique_lock lock(m_mutex);
    auto ready = [&] { return !m_queued.empty() && m_inFlight.size() < kInFlight; };
    m_changed.wait_for(lock, patience, [&] { return ended(session) || ready(); });
    if (ended(session)) {
        const bool superseded = !m_closed && session.page < m_newestPage;
        return StreamEvent{superseded ? StreamEvent::Kind::superseded : StreamEvent::Kind::end, {}};
    }
    if (!ready())
        return StreamEvent{StreamEvent::Kind::keepAlive, {}};
    m_inFlight.push_back(std::move(m_queued.front()));
    m_queued.pop_front();
    return StreamEvent{StreamEvent::Kind::call, m_inFlight.back().text};
}

void PageInbox::endSession(uint64_t generation)
{
    {
        std::lock_guard lock(m_mutex);
        if (generation != m_generation)
            return;
        // The calls stay for the same copy of the page, should it reconnect.
        m_sessionId.clear();
    }
    m_changed.notify_all();
    // The dialog outlives its page only briefly.
    if (m_wake)
        m_wake();
}

bool PageInbox::isLiveSession(const std::string& id) const
{
    std::lock_guard lock(m_mutex);
    return !m_closed && !m_sessionId.empty() && id == m_sessionId;
}

std::optional<std::string> PageInbox::submitCall(std::string body, std::chrono::milliseconds patience)
{
    auto reply = std::make_shared<std::promise<std::string>>();
    std::future<std::string> answer = reply->get_future();
    {
        std::lock_guard lock(m_mutex);
        if (m_closed)
            return std::nullopt;
        m_calls.push_back(PendingCall{std::move(body), reply});
    }
    m_changed.notify_all();
    if (m_wake)
        m_wake();
    if (answer.wait_for(patience) != std::future_status::ready) {
        // Not taken in time: taken later, its answer goes nowhere.
        return std::nullopt;
    }
    return answer.get();
}

bool PageInbox::acknowledge(uint64_t sequence, PageAck ack)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_sessionId.empty() || m_inFlight.empty() || m_inFlight.front().sequence != sequence)
            return false;
        m_inFlight.pop_front();
        if (!m_released.erase(sequence))
            m_acks[sequence] = std::move(ack);
    }
    m_changed.notify_all();
    return true;
}

void PageInbox::close()
{
    std::vector<PendingCall> refused;
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
        m_sessionId.clear();
        m_queued.clear();
        m_inFlight.clear();
        refused.swap(m_calls);
    }
    m_changed.notify_all();
    for (PendingCall& call : refused)
        call.reply->set_value(R"({"status":"closed"})");
}

std::vector<PageInbox::PendingCall> PageInbox::takeCalls()
{
    std::lock_guard lock(m_mutex);
    std::vector<PendingCall> calls;
    calls.swap(m_calls);
    return calls;
}

bool PageInbox::takeConnected()
{
    std::lock_guard lock(m_mutex);
    const bool connected = m_connected && !m_sessionId.empty();
    m_connected = false;
    return connected;
}

bool PageInbox::live() const
{
    std::lock_guard lock(m_mutex);
    return !m_closed && !m_sessionId.empty();
}

bool PageInbox::hadSession() const
{
    std::lock_guard lock(m_mutex);
    return m_generation > 0;
}

bool PageInbox::caughtUp() const
{
    std::lock_guard lock(m_mutex);
    return m_queued.empty() && m_inFlight.empty();
}

std::optional<CallTicket> PageInbox::send(const std::function<std::string(uint64_t sequence)>& event,
                                          const std::string& replaces)
{
    CallTicket ticket;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed || m_sessionId.empty())
            return std::nullopt;
        ticket = CallTicket{m_generation, m_nextSequence++};
        if (!replaces.empty()) {
            const auto older = std::find_if(m_queued.begin(), m_queued.end(),
                                            [&](const Queued& queued) { return queued.replaces == replaces; });
            if (older != m_queued.end()) {
                if (!m_released.erase(older->sequence))
                    m_replaced.insert(older->sequence);
                m_queued.erase(older);
            }
        }
        m_queued.push_back(Queued{ticket.sequence, replaces, event(ticket.sequence)});
    }
    m_changed.notify_all();
    return ticket;
}

std::optional<PageAck> PageInbox::waitAck(const CallTicket& ticket, Clock::time_point deadline)
{
    std::unique_lock lock(m_mutex);
    auto disconnected = [&] { return m_closed || ticket.generation != m_generation || m_sessionId.empty(); };
    auto answered = [&] { return m_acks.count(ticket.sequence) || m_replaced.count(ticket.sequence); };
    m_changed.wait_until(lock, deadline, [&] { return disconnected() || answered() || !m_calls.empty(); });
    if (ticket.generation == m_generation) {
        if (auto found = m_acks.find(ticket.sequence); found != m_acks.end()) {
            PageAck ack = std::move(found->second);
            m_acks.erase(found);
            return ack;
        }
        if (m_replaced.erase(ticket.sequence))
            return PageAck{PageAck::Outcome::invoked, 0, std::nullopt};
    }
    if (disconnected())
        return PageAck{PageAck::Outcome::disconnected, 0, std::nullopt};
    if (!m_calls.empty())
        return std::nullopt;
    return PageAck{PageAck::Outcome::unanswered, 0, std::nullopt};
}

void PageInbox::release(const CallTicket& ticket)
{
    std::lock_guard lock(m_mutex);
    if (ticket.generation != m_generation)
        return;
    if (!m_acks.erase(ticket.sequence) && !m_replaced.erase(ticket.sequence))
        m_released.insert(ticket.sequence);
}

} // namespace browser
