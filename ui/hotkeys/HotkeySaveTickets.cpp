#include "HotkeySaveTickets.h"

#include <algorithm>

namespace VMK {

HotkeySaveTickets& HotkeySaveTickets::instance()
{
    static HotkeySaveTickets tickets;
    return tickets;
}

LPARAM HotkeySaveTickets::put(std::wstring names)
{
    std::lock_guard guard(m_lock);
    const LPARAM ticket = m_next;
    // Wraps within the positive range of a 32-bit lParam, never reaching 0.
    m_next = m_next == 0x7FFFFFFF ? 1 : m_next + 1;
    if (m_waiting.size() == kMostWaiting)
        m_waiting.pop_front();
    m_waiting.emplace_back(ticket, std::move(names));
    return ticket;
}

std::optional<std::wstring> HotkeySaveTickets::take(LPARAM ticket)
{
    std::lock_guard guard(m_lock);
    const auto found =
        std::find_if(m_waiting.begin(), m_waiting.end(), [ticket](const auto& waiting) { return waiting.first == ticket; });
    if (found == m_waiting.end())
        return std::nullopt;
    std::wstring names = std::move(found->second);
    m_waiting.erase(found);
    return names;
}

} // namespace VMK
