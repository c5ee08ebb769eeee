#include "GlobalCookieStore.h"

#include <mutex>

namespace VMK::GlobalCookieStore {
namespace {

std::mutex& lock()
{
    static std::mutex guard;
    return guard;
}

Entries& entries()
{
    static Entries store;
    return store;
}

// The changes made while the file cannot be read or written.
struct NotedChanges : Changes {
    bool noting = false;
};

NotedChanges& noted()
{
    static NotedChanges changes;
    return changes;
}

} // namespace

bool setWhileAtMost(const std::wstring& name, const std::wstring& value, size_t limit)
{
    std::lock_guard guard(lock());
    if (entries().size() > limit)
        return false;
    entries()[name] = value;
    if (noted().noting)
        noted().values[name] = value;
    return true;
}

bool get(const std::wstring& name, std::wstring& value)
{
    std::lock_guard guard(lock());
    const auto found = entries().find(name);
    if (found == entries().end())
        return false;
    value = found->second;
    return true;
}

void erase(const std::wstring& name)
{
    std::lock_guard guard(lock());
    entries().erase(name);
    if (noted().noting)
        noted().values[name] = std::nullopt;
}

void clear()
{
    std::lock_guard guard(lock());
    entries().clear();
    if (noted().noting) {
        noted().cleared = true;
        noted().values.clear();
    }
}

Entries copy()
{
    std::lock_guard guard(lock());
    return entries();
}

void replaceAll(Entries loaded)
{
    std::lock_guard guard(lock());
    entries().swap(loaded);
}

void noteChanges(bool on)
{
    std::lock_guard guard(lock());
    noted() = NotedChanges{};
    noted().noting = on;
}

bool notingChanges()
{
    std::lock_guard guard(lock());
    return noted().noting;
}

void takeFileEntries(Entries fileEntries)
{
    std::lock_guard guard(lock());
    if (noted().cleared)
        fileEntries.clear();
    for (const auto& [name, value] : noted().values) {
        if (value)
            fileEntries[name] = *value;
        else
            fileEntries.erase(name);
    }
    entries().swap(fileEntries);
    noted() = NotedChanges{};
}

Changes notedChanges()
{
    std::lock_guard guard(lock());
    return noted();
}

void resumeChanges(const Changes& changes)
{
    std::lock_guard guard(lock());
    noted().noting = true;
    if (changes.cleared) {
        entries().clear();
        noted().cleared = true;
        noted().values.clear();
    }
    for (const auto& [name, value] : changes.values) {
        if (value)
            entries()[name] = *value;
        else
            entries().erase(name);
        noted().values[name] = value;
    }
}

void noteWholeStore()
{
    std::lock_guard guard(lock());
    noted() = NotedChanges{};
    noted().noting = true;
    noted().cleared = true;
    for (const auto& [name, value] : entries())
        noted().values[name] = value;
}

} // namespace VMK::GlobalCookieStore
