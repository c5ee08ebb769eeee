/*
 * Holds the process-wide entries in one static map behind one mutex, and notes every change with
 * the waiting-changes keeper. Each changing call takes the keeper's hold for its whole length and
 * the map lock only around the map itself. StoreTarget applies replayed changes to the map under
 * that same lock.
 */
#include "GlobalCookieStore.h"

#include "CookieRecords.h"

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

// The store as the waiting changes are made on it.
class StoreTarget : public IChangeTarget {
public:
    void put(const std::wstring& key, const pugi::xml_node& record) override
    {
        std::lock_guard guard(lock());
        entries()[key] = cookieValueOf(record);
    }
    void remove(const std::wstring& key) override
    {
        std::lock_guard guard(lock());
        entries().erase(key);
    }
    void clear() override
    {
        std::lock_guard guard(lock());
        entries().clear();
    }
};

} // namespace

WaitingChanges& waitingChanges()
{
    // Never destroyed: a save of the product's worker may still use it while the process ends.
    static WaitingChanges* const keeper = new WaitingChanges(L"Cookies");
    return *keeper;
}

bool setWhileAtMost(const std::wstring& name, const std::wstring& value, size_t limit)
{
    auto held = waitingChanges().hold();
    {
        std::lock_guard guard(lock());
        // Only more than the limit refuses, so the store can grow to limit + 1 (201 for a limit of
        // 200); once over it, a name already held is refused as well.
        if (entries().size() > limit)
            return false;
        entries()[name] = value;
    }
    pugi::xml_document record;
    // Noted after the map lock is released, still under the keeper's hold.
    waitingChanges().put(name, appendCookieRecord(record, name, value));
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
    auto held = waitingChanges().hold();
    // A temporary StoreTarget changes the map under its lock before the change is noted.
    StoreTarget().remove(name);
    waitingChanges().remove(name);
}

void clear()
{
    auto held = waitingChanges().hold();
    StoreTarget().clear();
    waitingChanges().clear();
}

Entries copy()
{
    std::lock_guard guard(lock());
    return entries();
}

size_t load(std::optional<Entries> fromFile, bool fileRead)
{
    auto held = waitingChanges().hold();
    if (fromFile) {
        std::lock_guard guard(lock());
        // The file's entries replace the store's by swapping; with no file the store keeps its
        // entries and only the replay changes them.
        entries().swap(*fromFile);
    }
    StoreTarget store;
    return waitingChanges().replay(store, fileRead);
}

Entries copyForWrite(WaitingChanges::Mark& mark)
{
    auto held = waitingChanges().hold();
    // The mark and the copy are taken under one hold, so the copy holds exactly the changes up to
    // the mark.
    mark = waitingChanges().mark();
    return copy();
}

} // namespace VMK::GlobalCookieStore
