#include "GlobalCookieStore.h"

#include <mutex>
#include <optional>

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

// The changes made while the file cannot be read: each name's last value (none: erased), and
// whether the whole store was emptied first.
struct NotedChanges {
    bool noting = false;
    bool cleared = false;
    std::map<std::wstring, std::optional<std::wstring>> values;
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

} // namespace VMK::GlobalCookieStore
