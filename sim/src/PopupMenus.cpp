#include "sim/PopupMenus.h"

#include "ShellEcho.h"

namespace sim {
namespace {

const MenuEntry* findCommand(const std::vector<MenuEntry>& entries, uint32_t command)
{
    for (const MenuEntry& entry : entries) {
        if (entry.kind == MenuEntry::Kind::Item && entry.command == command)
            return &entry;
        if (entry.kind == MenuEntry::Kind::Popup)
            if (const MenuEntry* inner = findCommand(entry.entries, command))
                return inner;
    }
    return nullptr;
}

// The user can click only an enabled item.
uint32_t clickable(const MenuEntry* entry, const std::wstring& what, std::wstring& note)
{
    if (!entry) {
        note = what + L" is not in the menu";
        return 0;
    }
    if (entry->kind != MenuEntry::Kind::Item) {
        note = what + L" is not an item";
        return 0;
    }
    if (!entry->enabled) {
        note = what + L" is disabled";
        return 0;
    }
    return entry->command;
}

void echoEntries(const std::vector<MenuEntry>& entries, const std::wstring& indent)
{
    for (const MenuEntry& entry : entries) {
        if (entry.kind == MenuEntry::Kind::Separator) {
            shellEcho(indent + L"----");
            continue;
        }
        std::wstring line = indent + (entry.checked ? L"[x] " : L"    ") + entry.text;
        if (entry.kind == MenuEntry::Kind::Item)
            line += L"  (" + std::to_wstring(entry.command) + L")";
        if (!entry.enabled)
            line += L"  disabled";
        shellEcho(line);
        echoEntries(entry.entries, indent + L"    ");
    }
}

} // namespace

PopupMenus::PopupMenus(Machine& machine) : machine_(machine), echo_(shellEchoEnabled()) {}

void PopupMenus::choose(Chooser chooser)
{
    std::lock_guard lock(mutex_);
    script_.push_back(std::move(chooser));
}

void PopupMenus::chooseCommand(uint32_t command)
{
    choose([command](const ShownMenu& menu, std::wstring& note) {
        return clickable(findCommand(menu.entries, command), L"command " + std::to_wstring(command), note);
    });
}

void PopupMenus::chooseText(std::vector<std::wstring> path)
{
    choose([path = std::move(path)](const ShownMenu& menu, std::wstring& note) {
        std::wstring what;
        for (const std::wstring& text : path)
            what += (what.empty() ? L"\"" : L" > \"") + text + L"\"";
        return clickable(find(menu.entries, path), what, note);
    });
}

void PopupMenus::dismissNext()
{
    choose([](const ShownMenu&, std::wstring&) { return 0u; });
}

const MenuEntry* PopupMenus::find(const std::vector<MenuEntry>& entries, const std::vector<std::wstring>& path)
{
    const std::vector<MenuEntry>* level = &entries;
    const MenuEntry* found = nullptr;
    for (const std::wstring& text : path) {
        found = nullptr;
        for (const MenuEntry& entry : *level)
            if (entry.kind != MenuEntry::Kind::Separator && entry.text == text) {
                found = &entry;
                break;
            }
        if (!found)
            return nullptr;
        level = &found->entries;
    }
    return found;
}

uint32_t PopupMenus::show(ShownMenu menu)
{
    Chooser chooser;
    {
        std::lock_guard lock(mutex_);
        if (!script_.empty()) {
            chooser = std::move(script_.front());
            script_.pop_front();
        }
    }
    menu.shownAtMs = machine_.clock().nowMs();
    menu.chosen = chooser ? chooser(menu, menu.note) : 0;
    if (echo_) {
        shellEcho(L"popup menu at " + std::to_wstring(menu.x) + L"," + std::to_wstring(menu.y) + L":");
        echoEntries(menu.entries, L"    ");
        shellEcho(menu.chosen ? L"chosen: " + std::to_wstring(menu.chosen) : L"dismissed " + menu.note);
    }
    const uint32_t chosen = menu.chosen;
    {
        std::lock_guard lock(mutex_);
        shown_.push_back(std::move(menu));
    }
    return chosen;
}

std::vector<ShownMenu> PopupMenus::shown() const
{
    std::lock_guard lock(mutex_);
    return shown_;
}

} // namespace sim
