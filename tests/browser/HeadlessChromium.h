#pragma once
// Chromium without a screen, driven over the DevTools protocol on a pair of pipes
// (--remote-debugging-pipe: JSON messages each ended by a zero byte). Every wait runs
// `whileWaiting` between looks, so that the test's thread keeps serving the page's dialog.
#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test {

class HeadlessChromium {
public:
    // The browser to use: MONOVUE_CHROMIUM, else chromium, chromium-browser or google-chrome on
    // the PATH; nullopt when there is none.
    static std::optional<std::string> find();

    // Starts the browser with a fresh profile in `profile`; throws std::runtime_error when it
    // cannot start.
    HeadlessChromium(const std::string& binary, const std::filesystem::path& profile,
                     std::function<void()> whileWaiting);
    ~HeadlessChromium();
    HeadlessChromium(const HeadlessChromium&) = delete;
    HeadlessChromium& operator=(const HeadlessChromium&) = delete;

    // Opens `url` in a new tab of 900 x 700 pixels and attaches to it: commands go to that tab
    // from now on. Its DevTools session, for `useTab`.
    std::string open(const std::string& url);
    // As `open`, in a browser context of its own, as in a fresh profile: no cookie, cache or
    // connection of any other tab. The previous such context is closed with its tabs.
    std::string openAlone(const std::string& url);
    // Opens `url` as `open` does, recording from its first request on what the tab reports
    // as going wrong: see problems().
    std::string openRecording(const std::string& url);
    // What the tabs opened with openRecording reported so far: console errors, uncaught
    // exceptions and the browser's own error entries (a request answered 403 or 404, a
    // resource that failed), one text each.
    std::vector<std::string> problems() const { return m_problems; }
    // Commands go to the tab `open` answered with.
    void useTab(const std::string& tab) { m_session = tab; }
    // A DevTools command to the tab; its result. Throws on an error answer or after 30 s.
    nlohmann::json command(const std::string& method, nlohmann::json params = nlohmann::json::object());
    // The value of a script expression in the tab.
    nlohmann::json evaluate(const std::string& expression);
    // Waits until the expression is true in the tab, across navigations; false once the tab
    // answered as many looks as `seconds` hold on an idle host (a look every 50 ms), however
    // long a loaded host makes them.
    bool waitFor(const std::string& expression, int seconds = 30);
    // A key pressed and let go in the tab ("ArrowRight", virtual key 39).
    void pressKey(const std::string& key, int virtualKey);
    // One key going down or up ("keyDown", "keyUp") with the modifiers held, in the browser's
    // bits (Alt 1, Ctrl 2), as a person's keyboard gives it to the page.
    void keyEvent(const char* type, const std::string& key, int virtualKey, int modifiers);
    // Ctrl and Alt held, the key pressed, then all let go in turn, as a person presses a hotkey.
    void pressWithCtrlAlt(const std::string& key, int virtualKey);
    // The computed value of the CSS `property` of a part the browser draws itself inside the
    // element with this id (a slider's "thumb"), named by its id in the browser's own shadow
    // tree; empty when the element has no such part.
    std::string innerPartStyle(const std::string& id, const std::string& part, const std::string& property);
    // A person's click with the left button in the middle of the element with this id.
    void clickElement(const std::string& id);
    // The same for the first element the CSS selector finds, scrolled into view first.
    void click(const std::string& selector);
    // Text typed into the focused field, as a keyboard's input method hands it over.
    void type(const std::string& text);
    // The tab as a PNG image.
    std::string screenshot();
    // The browser's pages (tabs and windows) but its empty start page, as its debugging
    // protocol lists them.
    int pageCount();
    // Waits until the browser holds `count` pages, counting looks as waitFor does.
    bool waitForPageCount(int count, int seconds = 30);

private:
    // Attaches to the tab `target` (Target.createTarget's answer) and sizes it; its session.
    std::string attach(const nlohmann::json& target);
    nlohmann::json send(const std::string& method, nlohmann::json params, const std::string& session);
    // Reads what the browser sent, waiting at most `milliseconds`.
    void readMessages(int milliseconds);
    // Keeps what an event of a recorded tab says went wrong.
    void noteEvent(const nlohmann::json& event);

    pid_t m_process = -1;
    int m_toBrowser = -1;
    int m_fromBrowser = -1;
    std::function<void()> m_whileWaiting;
    int m_nextId = 1;
    std::string m_buffer;                        // bytes read, not yet a whole message
    std::map<int, nlohmann::json> m_answers;     // by command id
    std::string m_session;                       // the tab's DevTools session
    std::string m_context;                       // the browser context of openAlone's last tab
    std::vector<std::string> m_recorded;         // sessions of tabs opened with openRecording
    std::vector<std::string> m_problems;         // what those tabs reported as going wrong
};

// Standard base64, as DevTools sends binary data.
std::string decodeBase64(const std::string& text);

} // namespace test
