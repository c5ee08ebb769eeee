#pragma once
// How a dialog's page reaches the person's browser: a hand-off file, readable by the user only,
// that sends the browser on to the page's address. The address holds the page's single-use key
// and a program's command line is readable by every local user, so only the file's name goes
// to the browser. Each build has its own (DialogPageOpening.h); tests record instead.
#include <optional>
#include <string>

namespace browser {

class PageOpening {
public:
    virtual ~PageOpening() = default;
    // Writes a new hand-off file for `address` ("http://127.0.0.1:<port>/..."); its path, or
    // nullopt when it could not be written (logged).
    virtual std::optional<std::wstring> writeHandOff(const std::string& address) = 0;
    enum class Opened {
        browserStarted, // a browser was started on it: its page comes within moments
        leftToPerson,   // the person was told where it is and opens it when they like
        failed          // no browser could be started (logged)
    };
    virtual Opened open(const std::wstring& handOff) = 0;
    // The page has not connected within its patience after the browser was started; `handOff`
    // still opens it. True when the person was told so where they look, and that opening
    // `handOff` shows it: the dialog then waits on for its page. False when the program's own
    // message box is what the person sees.
    virtual bool tellPageLate(const std::wstring& handOff) = 0;
    // The file is no longer needed: its key is spent or its dialog has ended.
    virtual void remove(const std::wstring& handOff) = 0;
};

} // namespace browser
