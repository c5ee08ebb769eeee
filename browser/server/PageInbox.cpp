#include "PageInbox.h"

#include "RandomToken.h"

namespace browser {

PageInbox::PageInbox(std::function<void()> wake) : m_wake(std::move(wake)) {}

PageInbox::Session PageInbox::openSession()
{
    Session session{randomToken(16), 0};
    {
        std::lock_guard lock(m_mutex);
        session.generation = ++m_generation;
        m_sessionId = session.id;
        m_connected = true;
        m_events.clear();
        m_acks.clear();
        m_released.clear();
        m_nextSequence = 1;
        m_nextAcknowledged = 1;
    }
    m_changed.notify_all();
    if (m_wake)
        m_wake();
    return session;
}

std::optional<std::string> PageInbox::nextEvent(uint64_t generation, std::chrono::milliseconds patience)
{
    std::unique_lock lock(m_mutex);
    auto ended = [&] { return m_closed || generation != m_generation || m_sessionId.empty(); };
    m_changed.wait_for(lock, patience, [&] { return ended() || !m_events.empty(); });
    if (ended())
        return std::nullopt;
    if (m_events.empty())
        return std::string();
    std::string event = std::move(m_events.front());
    m_events.pop_front();
    return event;
}

void PageInbox::endSession(uint64_t generation)
{
    {
        std::lock_guard lock(m_mutex);
        if (generation != m_generation)
            return;
        m_sessionId.clear();
        m_events.clear();
    }
    m_changed.notify_all();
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
        if (m_sessionId.empty() || sequence != m_nextAcknowledged || sequence >= m_nextSequence)
            return false;
        ++m_nextAcknowledged;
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
        m_events.clear();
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

std::optional<CallTicket> PageInbox::send(const std::function<std::string(uint64_t sequence)>& event)
{
    CallTicket ticket;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed || m_sessionId.empty())
            return std::nullopt;
        ticket = CallTicket{m_generation, m_nextSequence++};
        m_events.push_back(event(ticket.sequence));
    }
    m_changed.notify_all();
    return ticket;
}

std::optional<PageAck> PageInbox::waitAck(const CallTicket& ticket, Clock::time_point deadline)
{
    std::unique_lock lock(m_mutex);
    auto disconnected = [&] { return m_closed || ticket.generation != m_generation || m_sessionId.empty(); };
    m_changed.wait_until(lock, deadline,
                         [&] { return disconnected() || m_acks.count(ticket.sequence) || !m_calls.empty(); });
    if (auto found = m_acks.find(ticket.sequence); found != m_acks.end() && ticket.generation == m_generation) {
        PageAck ack = std::move(found->second);
        m_acks.erase(found);
        return ack;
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
    if (!m_acks.erase(ticket.sequence))
        m_released.insert(ticket.sequence);
}

} // namespace browser
