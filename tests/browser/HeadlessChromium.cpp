/*
 * Drives a headless Chromium over the DevTools protocol through two pipes. The constructor starts
 * the browser with its descriptors 3 and 4 bound to those pipes. send writes a zero-ended JSON
 * command with a new id, then pumps readMessages until the answer with that id arrives.
 * readMessages files answers by id and hands events to noteEvent, which keeps problems only for
 * sessions from openRecording. open and openAlone attach to a new tab and set m_session, the
 * session every later command goes to, and the waits count 50 ms looks, running whileWaiting on
 * each read.
 */
#include "HeadlessChromium.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <vector>

// Passed to posix_spawn so the browser inherits the test's environment.
extern char** environ;

namespace test {
namespace {

// The least time between two looks of waitFor and waitForPageCount: 30 seconds make 30000 / 50 =
// 600 looks.
constexpr int kLookPauseMs = 50;

// The browser went silent or away: no later look can succeed.
class BrowserGone : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

bool executable(const std::filesystem::path& path)
{
    return access(path.c_str(), X_OK) == 0;
}

// The node of a DevTools document (shadow trees and frames included) whose id attribute is
// `id`; null when there is none.
const nlohmann::json* nodeWithId(const nlohmann::json& node, const std::string& id)
{
    // DevTools lists attributes as one flat array of name, value pairs; the i + 1 bound skips a
    // trailing unpaired entry, so ["id", "x", "class", "y"] checks indices 0 and 2.
    const nlohmann::json attributes = node.value("attributes", nlohmann::json::array());
    for (size_t i = 0; i + 1 < attributes.size(); i += 2) {
        if (attributes[i] == "id" && attributes[i + 1] == id)
            return &node;
    }
    // Depth first, shadow roots before children, so the first match in that order is the one
    // returned.
    for (const char* branch : {"shadowRoots", "children"}) {
        if (!node.contains(branch))
            continue;
        for (const nlohmann::json& child : node[branch]) {
            if (const nlohmann::json* found = nodeWithId(child, id))
                return found;
        }
    }
    // A frame's document hangs under contentDocument, searched last.
    return node.contains("contentDocument") ? nodeWithId(node["contentDocument"], id) : nullptr;
}

} // namespace

std::optional<std::string> HeadlessChromium::find()
{
    // A non-empty MONOVUE_CHROMIUM decides alone: when it is not executable the result is nullopt
    // and PATH is not searched.
    if (const char* named = std::getenv("MONOVUE_CHROMIUM"); named && *named)
        return executable(named) ? std::optional<std::string>(named) : std::nullopt;
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/bin:/bin";
    // Each name is tried in every folder before the next name, so chromium in a later folder wins
    // over chromium-browser in the first.
    for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
        size_t start = 0;
        // The <= lets the part after the last colon be tried. For "/a:/b": start 0, colon 2 gives
        // "/a"; start 3, no colon, so colon 5 gives "/b"; start 6 ends the loop.
        while (start <= folders.size()) {
            size_t colon = folders.find(':', start);
            if (colon == std::string::npos)
                colon = folders.size();
            const std::filesystem::path candidate = std::filesystem::path(folders.substr(start, colon - start)) / name;
            if (executable(candidate))
                return candidate.string();
            start = colon + 1;
        }
    }
    return std::nullopt;
}

HeadlessChromium::HeadlessChromium(const std::string& binary, const std::filesystem::path& profile,
                                   std::function<void()> whileWaiting)
    : m_whileWaiting(std::move(whileWaiting))
{
    int commands[2];
    int answers[2];
    if (pipe(commands) != 0 || pipe(answers) != 0)
        throw std::runtime_error("no pipes for the browser");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With --remote-debugging-pipe the browser reads commands on descriptor 3 and writes answers
    // on descriptor 4.
    posix_spawn_file_actions_adddup2(&actions, commands[0], 3);
    posix_spawn_file_actions_adddup2(&actions, answers[1], 4);
    // The browser's own output is dropped, so it cannot mix into the test's output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> words{binary, "--headless=new", "--no-sandbox", "--disable-gpu",
                                   "--remote-debugging-pipe", "--no-first-run", "--no-default-browser-check",
                                   "--disable-extensions", "--user-data-dir=" + profile.string(), "about:blank"};
    // These pointers point into `words`, which must stay alive until posix_spawn has returned.
    std::vector<char*> arguments;
    for (std::string& word : words)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    const int error = posix_spawn(&m_process, binary.c_str(), &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent keeps only its own ends of the two pipes; the child's ends are closed here
    // whether or not the spawn worked.
    close(commands[0]);
    close(answers[1]);
    m_toBrowser = commands[1];
    m_fromBrowser = answers[0];
    if (error != 0) {
        m_process = -1;
        throw std::runtime_error("the browser did not start");
    }
    // Non-blocking, so the read loop in readMessages ends when the pipe is drained instead of
    // blocking.
    fcntl(m_fromBrowser, F_SETFL, fcntl(m_fromBrowser, F_GETFL) | O_NONBLOCK);
}

HeadlessChromium::~HeadlessChromium()
{
    if (m_process > 0) {
        try {
            // An empty session makes this a browser-level command; a browser already gone only
            // throws, which is ignored.
            send("Browser.close", nlohmann::json::object(), "");
        } catch (const std::exception&) {
        }
        // It usually ends by itself at once; one that does not is stopped.
        for (int i = 0; i < 50 && waitpid(m_process, nullptr, WNOHANG) == 0; ++i)
            usleep(100000);
        // Waits up to 50 looks of 100 ms, about 5 s, before this check; a browser still running
        // then is killed and reaped.
        if (waitpid(m_process, nullptr, WNOHANG) == 0) {
            kill(m_process, SIGKILL);
            waitpid(m_process, nullptr, 0);
        }
    }
    if (m_toBrowser >= 0)
        close(m_toBrowser);
    if (m_fromBrowser >= 0)
        close(m_fromBrowser);
}

std::string HeadlessChromium::open(const std::string& url)
{
    // With no browserContextId the tab opens in the default context, sharing cookies, cache and
    // connections with other such tabs.
    return attach(send("Target.createTarget", {{"url", url}}, ""));
}

std::string HeadlessChromium::openAlone(const std::string& url)
{
    // The new context's id is stored before the old one is disposed; on the first call there is no
    // previous context, so nothing is disposed.
    const std::string previous = std::exchange(
        m_context, send("Target.createBrowserContext", nlohmann::json::object(), "")["browserContextId"].get<std::string>());
    if (!previous.empty())
        send("Target.disposeBrowserContext", {{"browserContextId", previous}}, "");
    return attach(send("Target.createTarget", {{"url", url}, {"browserContextId", m_context}}, ""));
}

std::string HeadlessChromium::attach(const nlohmann::json& target)
{
    // With flatten the tab's messages travel on the same pipe, addressed by sessionId, which send
    // adds for command.
    const nlohmann::json attached =
        send("Target.attachToTarget", {{"targetId", target["targetId"]}, {"flatten", true}}, "");
    m_session = attached["sessionId"].get<std::string>();
    // Every attached tab gets the same 900 x 700 viewport at scale 1, so click coordinates and
    // screenshots do not depend on the browser's window.
    command("Emulation.setDeviceMetricsOverride",
            {{"width", 900}, {"height", 700}, {"deviceScaleFactor", 1}, {"mobile", false}});
    return m_session;
}

std::string HeadlessChromium::openRecording(const std::string& url)
{
    // The tab opens blank so its session can be recorded and Runtime and Log enabled before the
    // real address is asked for; its first request's errors are then kept.
    open("about:blank");
    m_recorded.push_back(m_session);
    command("Runtime.enable");
    command("Log.enable");
    command("Page.navigate", {{"url", url}});
    return m_session;
}

void HeadlessChromium::noteEvent(const nlohmann::json& event)
{
    const std::string session = event.value("sessionId", "");
    // Events of other sessions, and browser-level ones, are dropped.
    if (std::find(m_recorded.begin(), m_recorded.end(), session) == m_recorded.end())
        return;
    const std::string method = event.value("method", "");
    const nlohmann::json& params = event.contains("params") ? event["params"] : nlohmann::json::object();
    if (method == "Runtime.exceptionThrown") {
        const nlohmann::json& details = params.value("exceptionDetails", nlohmann::json::object());
        // Kept as "exception: <text> <description>"; missing fields become empty strings.
        m_problems.push_back("exception: " + details.value("text", std::string()) + " " +
                             details.value("exception", nlohmann::json::object()).value("description", std::string()));
    } else if (method == "Runtime.consoleAPICalled" && params.value("type", "") == "error") {
        std::string text = "console error:";
        for (const nlohmann::json& argument : params.value("args", nlohmann::json::array()))
            text += " " + (argument.contains("value") ? argument["value"].dump() : argument.value("description", "?"));
        m_problems.push_back(text);
    } else if (method == "Log.entryAdded") {
        const nlohmann::json& entry = params.value("entry", nlohmann::json::object());
        if (entry.value("level", "") == "error")
            m_problems.push_back(entry.value("source", std::string()) + ": " + entry.value("text", std::string()) +
                                 " " + entry.value("url", std::string()));
    }
}

void HeadlessChromium::click(const std::string& selector)
{
    // The selector goes through JSON so it reaches the script as a quoted string literal; no
    // matching element makes the script throw, evaluate answer null, and the array check below
    // fail.
    const nlohmann::json box = evaluate("(() => { const e = document.querySelector(" + nlohmann::json(selector).dump() +
                                        "); e.scrollIntoView({block: 'center'}); const r = e.getBoundingClientRect(); "
                                        "return [r.x + r.width / 2, r.y + r.height / 2]; })()");
    if (!box.is_array())
        throw std::runtime_error("nothing to click at " + selector);
    // Press and release at the same point make one click.
    for (const char* type : {"mousePressed", "mouseReleased"})
        command("Input.dispatchMouseEvent",
                {{"type", type}, {"x", box[0]}, {"y", box[1]}, {"button", "left"}, {"clickCount", 1}});
}

std::string HeadlessChromium::innerPartStyle(const std::string& id, const std::string& part, const std::string& property)
{
    // Script sees neither the browser's own parts of a control nor their style: DevTools does,
    // through the document with its shadow trees.
    command("DOM.enable");
    command("CSS.enable");
    std::string value;
    // Depth -1 with pierce returns the whole tree, shadow roots and frame documents included,
    // which nodeWithId needs.
    const nlohmann::json document = command("DOM.getDocument", {{"depth", -1}, {"pierce", true}})["root"];
    const nlohmann::json* element = nodeWithId(document, id);
    const nlohmann::json* inner = nullptr;
    // The part is sought only inside the element's own shadow roots, so an element elsewhere with
    // the same id is not taken.
    if (element && element->contains("shadowRoots")) {
        for (const nlohmann::json& root : (*element)["shadowRoots"]) {
            if ((inner = nodeWithId(root, part)))
                break;
        }
    }
    if (inner) {
        const nlohmann::json style = command("CSS.getComputedStyleForNode", {{"nodeId", (*inner)["nodeId"]}});
        // The last entry named `property` wins; when none is found the value stays empty.
        for (const nlohmann::json& entry : style["computedStyle"]) {
            if (entry.value("name", "") == property)
                value = entry.value("value", "");
        }
    }
    command("CSS.disable");
    command("DOM.disable");
    return value;
}

void HeadlessChromium::type(const std::string& text)
{
    command("Input.insertText", {{"text", text}});
}

nlohmann::json HeadlessChromium::command(const std::string& method, nlohmann::json params)
{
    // Goes to the tab set last by attach or useTab.
    return send(method, std::move(params), m_session);
}

nlohmann::json HeadlessChromium::evaluate(const std::string& expression)
{
    // returnByValue makes the result plain JSON; a thrown script yields null, and an undefined
    // result yields null through the default below.
    const nlohmann::json result = command("Runtime.evaluate", {{"expression", expression}, {"returnByValue", true}});
    if (result.contains("exceptionDetails"))
        return nullptr;
    return result["result"].value("value", nlohmann::json());
}

bool HeadlessChromium::waitFor(const std::string& expression, int seconds)
{
    // The patience is counted in looks the browser answered, not in the host's seconds: on a
    // loaded host the browser, and the program it waits on, are slower by the same measure.
    const int looks = seconds * 1000 / kLookPauseMs;
    for (int look = 0; look < looks; ++look) {
        const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLookPauseMs);
        try {
            // Only a boolean true ends the wait; a truthy 1 or a non-empty string does not.
            if (evaluate(expression) == true)
                return true;
        } catch (const BrowserGone&) {
            // BrowserGone derives from std::runtime_error, so it must be caught first and
            // rethrown, else the handler below would swallow it and keep looking at a dead
            // browser.
            throw;
        } catch (const std::runtime_error&) {
            // The tab is between two documents (the address sends it on to the page): the
            // script's context went away under the evaluation; the next look finds the new one.
        }
        for (auto now = std::chrono::steady_clock::now(); now < next; now = std::chrono::steady_clock::now())
            readMessages(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count()));
    }
    return false;
}

void HeadlessChromium::pressKey(const std::string& key, int virtualKey)
{
    for (const char* type : {"keyDown", "keyUp"})
        command("Input.dispatchKeyEvent",
                {{"type", type}, {"key", key}, {"code", key}, {"windowsVirtualKeyCode", virtualKey}});
}

void HeadlessChromium::keyEvent(const char* type, const std::string& key, int virtualKey, int modifiers)
{
    // The modifier keys get their left-hand key codes; any other key uses its name as its code.
    const std::string code = key == "Control" ? "ControlLeft" : key == "Alt" ? "AltLeft" : key;
    command("Input.dispatchKeyEvent",
            {{"type", type}, {"key", key}, {"code", code}, {"windowsVirtualKeyCode", virtualKey}, {"modifiers", modifiers}});
}

void HeadlessChromium::pressWithCtrlAlt(const std::string& key, int virtualKey)
{
    constexpr int kAlt = 1, kCtrl = 2;           // the browser's modifier bits
    constexpr int kControlKey = 0x11, kAltKey = 0x12; // their Windows virtual keys
    // Each event carries the modifiers held after it: Alt's keyDown carries Ctrl and Alt, its
    // keyUp only Ctrl, and Control's keyUp none.
    keyEvent("keyDown", "Control", kControlKey, kCtrl);
    keyEvent("keyDown", "Alt", kAltKey, kCtrl | kAlt);
    keyEvent("keyDown", key, virtualKey, kCtrl | kAlt);
    keyEvent("keyUp", key, virtualKey, kCtrl | kAlt);
    keyEvent("keyUp", "Alt", kAltKey, kCtrl);
    keyEvent("keyUp", "Control", kControlKey, 0);
}

void HeadlessChromium::clickElement(const std::string& id)
{
    // The middle is in viewport coordinates and nothing is scrolled, so the element must already
    // be in view.
    const nlohmann::json box = evaluate("(() => { const r = document.getElementById('" + id +
                                        "').getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()");
    for (const char* type : {"mousePressed", "mouseReleased"})
        command("Input.dispatchMouseEvent",
                {{"type", type}, {"x", box[0]}, {"y", box[1]}, {"button", "left"}, {"clickCount", 1}});
}

std::string HeadlessChromium::screenshot()
{
    // DevTools sends the image as base64; the bytes are those of a PNG.
    return decodeBase64(command("Page.captureScreenshot", {{"format", "png"}})["data"].get<std::string>());
}

int HeadlessChromium::pageCount()
{
    int pages = 0;
    const nlohmann::json targets = send("Target.getTargets", nlohmann::json::object(), "");
    for (const nlohmann::json& target : targets["targetInfos"]) {
        // Only pages count, and not those still at about:blank, so a tab just created before it
        // navigates is left out.
        if (target.value("type", "") == "page" && target.value("url", "") != "about:blank")
            ++pages;
    }
    return pages;
}

bool HeadlessChromium::waitForPageCount(int count, int seconds)
{
    const int looks = seconds * 1000 / kLookPauseMs;
    for (int look = 0; look < looks; ++look) {
        // The count is checked before each pause, so a count already reached returns at once.
        if (pageCount() == count)
            return true;
        const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLookPauseMs);
        for (auto now = std::chrono::steady_clock::now(); now < next; now = std::chrono::steady_clock::now())
            readMessages(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count()));
    }
    return false;
}

nlohmann::json HeadlessChromium::send(const std::string& method, nlohmann::json params, const std::string& session)
{
    // Ids grow from 1, so an answer can be matched to its command even when events and other
    // answers come between.
    const int id = m_nextId++;
    nlohmann::json message{{"id", id}, {"method", method}, {"params", std::move(params)}};
    if (!session.empty())
        message["sessionId"] = session;
    // The zero byte ends the message on the pipe.
    const std::string text = message.dump() + '\0';
    for (size_t written = 0; written < text.size();) {
        const ssize_t count = write(m_toBrowser, text.data() + written, text.size() - written);
        if (count <= 0)
            throw BrowserGone("the browser's pipe closed");
        written += static_cast<size_t>(count);
    }
    // A bound on a hung browser only: three whole runs of the suite sharing two cores kept a
    // Chromium from answering for more than 30 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!m_answers.count(id)) {
        // The deadline is checked between reads of at most 10 ms each, so it is overrun by little.
        if (std::chrono::steady_clock::now() > deadline)
            throw BrowserGone("the browser did not answer " + method);
        readMessages(10);
    }
    nlohmann::json answer = std::move(m_answers[id]);
    // Taken out of the map, so answers do not gather there.
    m_answers.erase(id);
    if (answer.contains("error"))
        throw std::runtime_error(method + ": " + answer["error"].dump());
    return answer["result"];
}

void HeadlessChromium::readMessages(int milliseconds)
{
    // whileWaiting runs before every poll, even when nothing arrives.
    if (m_whileWaiting)
        m_whileWaiting();
    pollfd ready{m_fromBrowser, POLLIN, 0};
    // Nothing ready before the timeout, or a failed poll, returns without reading.
    if (poll(&ready, 1, milliseconds) <= 0)
        return;
    char chunk[65536];
    for (;;) {
        // Reads until the drained non-blocking pipe returns less than one byte, at end of file as
        // well.
        const ssize_t count = read(m_fromBrowser, chunk, sizeof chunk);
        if (count <= 0)
            break;
        m_buffer.append(chunk, static_cast<size_t>(count));
    }
    // A message without its zero byte yet stays in m_buffer for the next read.
    for (size_t end; (end = m_buffer.find('\0')) != std::string::npos;) {
        // Parsed without exceptions: malformed text gives a value that is no object and is
        // dropped.
        const nlohmann::json message = nlohmann::json::parse(m_buffer.substr(0, end), nullptr, false);
        m_buffer.erase(0, end + 1);
        // Answers carry an id; events carry a method and no id.
        if (message.is_object() && message.contains("id"))
            m_answers[message["id"].get<int>()] = message;
        else if (message.is_object() && message.contains("method"))
            noteEvent(message);
    }
}

std::string decodeBase64(const std::string& text)
{
    // Characters outside the alphabet, padding '=' included, are skipped.
    static const std::string kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    unsigned bits = 0;
    int count = 0;
    for (char character : text) {
        const size_t value = kAlphabet.find(character);
        if (value == std::string::npos)
            continue;
        // Six bits enter per character and a byte leaves whenever eight are gathered; only the
        // lowest bits are read, so bits shifted out of the top change nothing. For "TQ==": T is
        // 19, then 19 << 6 | 16 is 1232 with 12 bits, 1232 >> 4 is 77, "M", and the 4 leftover
        // bits are dropped.
        bits = (bits << 6) | static_cast<unsigned>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return bytes;
}

} // namespace test
