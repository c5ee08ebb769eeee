#pragma once
// The names of a hotkey save on their way from the page call to the main dialog. The page call
// leaves the text here and posts only its ticket in WM_COMMAND's lParam, so the message, which
// any process may post, can name a waiting text at most, never a piece of memory. Any thread.
#include <windows.h>

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace VMK {

class HotkeySaveTickets {
public:
    // The one table of the process.
    static HotkeySaveTickets& instance();

    // The most texts kept at once: a save whose message never arrives (its window went away
    // after the post) would otherwise stay for the life of the process.
    static constexpr size_t kMostWaiting = 16;

    // Keeps the text and answers its ticket, never 0; the oldest text waiting gives way when
    // kMostWaiting already wait.
    LPARAM put(std::wstring names);
    // The text of the ticket, which is used up; nullopt for a ticket not handed out, used or
    // given way.
    std::optional<std::wstring> take(LPARAM ticket);

private:
    std::mutex m_lock;                                    // guards both below
    std::deque<std::pair<LPARAM, std::wstring>> m_waiting; // ticket and text, oldest first
    LPARAM m_next = 1;
};

} // namespace VMK
