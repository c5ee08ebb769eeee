#pragma once
// The notification area of the machine's taskbar: the icons programs put there, their tips and
// the balloons they showed, kept for tests and echoed to the run's output. A test clicks an
// icon; the platform turns the click into the icon's callback messages as Windows sends them.
#include "sim/Machine.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct NotifyIcon {
    uint64_t window = 0;         // the owner window's handle value
    uint32_t id = 0;             // the program's id of the icon
    bool hasCallback = false;    // the program gave a callback message
    uint32_t callbackMessage = 0;
    uint64_t icon = 0;           // the icon's handle value
    std::wstring tip;
    bool hidden = false;
    bool showTip = false;        // the program asked for the standard tip (version 4)
    uint32_t version = 0;        // the behaviour the program chose (0, 3 or 4)
};

struct Balloon {
    uint64_t window = 0;
    uint32_t id = 0;
    std::wstring title;
    std::wstring text;
    uint32_t infoFlags = 0;      // the icon and sound flags (NIIF_*) as given
    uint32_t timeoutMs = 0;      // as given by the program
    uint64_t shownAtMs = 0;      // machine time
};

// What the user does to an icon, and what the shell tells the icon's owner about.
enum class IconEvent {
    LeftDown,
    LeftUp,
    LeftDoubleClick,
    RightDown,
    RightUp,
    BalloonShown,
    BalloonClicked,
};

enum class Click { Left, Right, Double };

class NotificationArea : public Component {
public:
    // Delivers one event of an icon to its owner, at a point of the screen.
    using EventSink = std::function<void(const NotifyIcon& icon, IconEvent event, int x, int y)>;

    explicit NotificationArea(Machine& machine);

    // ---- For the platform ----
    void setEventSink(EventSink sink);
    // Each answers false when the icon already exists (add) or does not (the others).
    bool add(const NotifyIcon& icon);
    bool update(const NotifyIcon& icon);
    bool remove(uint64_t window, uint32_t id);
    // Records the balloon and tells the icon's owner that it is shown.
    bool showBalloon(Balloon balloon);
    // The icon's place on the screen (its centre), where clicks land.
    std::optional<std::pair<int, int>> anchor(uint64_t window, uint32_t id) const;

    // ---- For tests ----
    std::optional<NotifyIcon> icon(uint64_t window, uint32_t id) const;
    std::vector<NotifyIcon> icons() const;
    std::vector<Balloon> balloons() const;
    // Clicks the icon: its owner receives what Windows sends for that click. False when the
    // icon does not exist or has no callback message.
    bool click(uint64_t window, uint32_t id, Click click);
    // Clicks the balloon the icon shows last.
    bool clickBalloon(uint64_t window, uint32_t id);
    // Waits until at least `count` balloons were shown, at most the machine time given.
    bool waitForBalloons(size_t count, uint64_t timeoutMs) const;

private:
    bool deliver(uint64_t window, uint32_t id, std::initializer_list<IconEvent> events);
    std::vector<NotifyIcon>::iterator find(uint64_t window, uint32_t id);
    std::vector<NotifyIcon>::const_iterator find(uint64_t window, uint32_t id) const;
    void echo(const std::wstring& line) const;

    Machine& machine_;
    int rightX_;        // centre of the rightmost icon
    int y_;
    int spacing_;
    bool echo_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<NotifyIcon> icons_;
    std::vector<Balloon> balloons_;
    EventSink sink_;
};

} // namespace sim
