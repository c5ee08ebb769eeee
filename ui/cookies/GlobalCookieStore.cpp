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

} // namespace

bool setWhileAtMost(const std::wstring& name, const std::wstring& value, size_t limit)
{
    std::lock_guard guard(lock());
    if (entries().size() > limit)
        return false;
    entries()[name] = value;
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
}

void clear()
{
    std::lock_guard guard(lock());
    entries().clear();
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

} // namespace VMK::GlobalCookieStore
