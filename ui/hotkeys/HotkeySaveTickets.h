#pragma once
// The names of a hotkey save on their way from the page call to the main dialog. The page call
// leaves the text here and posts only its ticket in WM_COMMAND's lParam, so the message, which
// any process may post, can name a waiting text at most, never a piece of memory. Any thread.
#include <windows.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace VMK {

class HotkeySaveTickets {
public:
    // The one table of the process.
    static HotkeySaveTickets& instance();

    // Keeps the text and answers its ticket, never 0.
    LPARAM put(std::wstring names);
    // The text of the ticket, which is used up; nullopt for a ticket not handed out or used.
    std::optional<std::wstring> take(LPARAM ticket);

private:
    std::mutex m_lock;                        // guards both below
    std::map<LPARAM, std::wstring> m_waiting; // ticket to text
    LPARAM m_next = 1;
};

} // namespace VMK
