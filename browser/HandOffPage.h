#pragma once
// What a hand-off file holds: a page that sends the browser on to the dialog's address at once,
// replacing itself in the window's history (a window whose history holds one page only may be
// closed by the page's script when the program's last dialog ends). `address` is a page
// server's own (isPlainPageAddress), so it needs no escaping.
#include <string>

namespace browser {

inline std::string HandOffPage(const std::string& address)
{
    return "<!DOCTYPE html>\n<meta charset=\"utf-8\">\n<meta http-equiv=\"refresh\" content=\"0; url=" + address +
           "\">\n<title>TAVO Monovue</title>\n<a href=\"" + address + "\">TAVO Monovue</a>\n";
}

} // namespace browser
