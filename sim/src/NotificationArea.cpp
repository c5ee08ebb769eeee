#include "sim/NotificationArea.h"

#include "ShellEcho.h"

#include "sim/MousePointer.h"

#include <algorithm>

namespace sim {

NotificationArea::NotificationArea(Machine& machine) : machine_(machine)
{
    const pugi::xml_node area = machine.description().child("notification-area");
    rightX_ = area.attribute("x").as_int(1840);
    y_ = area.attribute("y").as_int(1060);
    spacing_ = area.attribute("spacing").as_int(24);
    echo_ = shellEchoEnabled();
}

void NotificationArea::setEventSink(EventSink sink)
{
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

std::vector<NotifyIcon>::iterator NotificationArea::find(uint64_t window, uint32_t id)
{
    return std::find_if(icons_.begin(), icons_.end(),
                        [&](const NotifyIcon& icon) { return icon.window == window && icon.id == id; });
}

std::vector<NotifyIcon>::const_iterator NotificationArea::find(uint64_t window, uint32_t id) const
{
    return std::find_if(icons_.begin(), icons_.end(),
                        [&](const NotifyIcon& icon) { return icon.window == window && icon.id == id; });
}

void NotificationArea::echo(const std::wstring& line) const
{
    if (echo_)
        shellEcho(line);
}

bool NotificationArea::add(const NotifyIcon& icon)
{
    {
        std::lock_guard lock(mutex_);
        if (find(icon.window, icon.id) != icons_.end())
            return false;
        icons_.push_back(icon);
    }
    changed_.notify_all();
    echo(L"tray icon " + std::to_wstring(icon.id) + L" added: \"" + icon.tip + L"\"");
    return true;
}

bool NotificationArea::update(const NotifyIcon& icon)
{
    {
        std::lock_guard lock(mutex_);
        auto found = find(icon.window, icon.id);
        if (found == icons_.end())
            return false;
        *found = icon;
    }
    changed_.notify_all();
    return true;
}

bool NotificationArea::remove(uint64_t window, uint32_t id)
{
    {
        std::lock_guard lock(mutex_);
        auto found = find(window, id);
        if (found == icons_.end())
            return false;
        icons_.erase(found);
    }
    changed_.notify_all();
    echo(L"tray icon " + std::to_wstring(id) + L" removed");
    return true;
}

bool NotificationArea::showBalloon(Balloon balloon)
{
    {
        std::lock_guard lock(mutex_);
        if (find(balloon.window, balloon.id) == icons_.end())
            return false;
        balloon.shownAtMs = machine_.clock().nowMs();
        balloons_.push_back(balloon);
    }
    changed_.notify_all();
    echo(L"balloon \"" + balloon.title + L"\": " + balloon.text);
    deliver(balloon.window, balloon.id, {IconEvent::BalloonShown});
    return true;
}

std::optional<std::pair<int, int>> NotificationArea::anchor(uint64_t window, uint32_t id) const
{
    std::lock_guard lock(mutex_);
    auto found = find(window, id);
    if (found == icons_.end())
        return std::nullopt;
    const int position = static_cast<int>(found - icons_.begin());
    return std::make_pair(rightX_ - position * spacing_, y_);
}

std::optional<NotifyIcon> NotificationArea::icon(uint64_t window, uint32_t id) const
{
    std::lock_guard lock(mutex_);
    auto found = find(window, id);
    return found == icons_.end() ? std::nullopt : std::optional<NotifyIcon>(*found);
}

std::vector<NotifyIcon> NotificationArea::icons() const
{
    std::lock_guard lock(mutex_);
    return icons_;
}

std::vector<Balloon> NotificationArea::balloons() const
{
    std::lock_guard lock(mutex_);
    return balloons_;
}

bool NotificationArea::deliver(uint64_t window, uint32_t id, std::initializer_list<IconEvent> events)
{
    NotifyIcon target;
    EventSink sink;
    {
        std::lock_guard lock(mutex_);
        auto found = find(window, id);
        if (found == icons_.end() || !found->hasCallback || !sink_)
            return false;
        target = *found;
        sink = sink_;
    }
    const auto point = anchor(window, id);
    if (!point)
        return false;
    // Called without the lock: the owner may change its icon while it handles the event.
    for (const IconEvent event : events)
        sink(target, event, point->first, point->second);
    return true;
}

bool NotificationArea::click(uint64_t window, uint32_t id, Click click)
{
    if (const auto point = anchor(window, id))
        machine_.component<MousePointer>().moveTo(point->first, point->second);
    switch (click) {
    case Click::Left:
        return deliver(window, id, {IconEvent::LeftDown, IconEvent::LeftUp});
    case Click::Right:
        return deliver(window, id, {IconEvent::RightDown, IconEvent::RightUp});
    case Click::Double:
        return deliver(window, id,
                       {IconEvent::LeftDown, IconEvent::LeftUp, IconEvent::LeftDoubleClick, IconEvent::LeftUp});
    }
    return false;
}

bool NotificationArea::clickBalloon(uint64_t window, uint32_t id)
{
    return deliver(window, id, {IconEvent::BalloonClicked});
}

bool NotificationArea::waitForBalloons(size_t count, uint64_t timeoutMs) const
{
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, machine_.clock().toWall(timeoutMs * 1000),
                             [&] { return balloons_.size() >= count; });
}

} // namespace sim
