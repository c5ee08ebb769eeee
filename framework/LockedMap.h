#pragma once
// A std::map shared between threads. Readers take copies under the lock and work on the copy;
// no reference into the map ever leaves it.
#include "MapLock.h"

#include <map>

namespace VMK {

template <typename K, typename V>
class LockedMap {
public:
    LockedMap() = default;
    LockedMap(const LockedMap&) = delete;
    LockedMap& operator=(const LockedMap&) = delete;

    // Copies the value of `key` into `value`; false (and `value` untouched) when it is absent.
    bool get(const K& key, V& value) const
    {
        MapLock::Guard guard(lock_);
        auto it = items_.find(key);
        if (it == items_.end()) {
            return false;
        }
        value = it->second;
        return true;
    }

    // Inserts or assigns; true when the key was new.
    bool set(const K& key, const V& value)
    {
        MapLock::Guard guard(lock_);
        return items_.insert_or_assign(key, value).second;
    }

    // Inserts `value` when `key` is absent; `held` receives the value the map then holds for
    // `key`. True when the key was new.
    bool insert(const K& key, const V& value, V& held)
    {
        MapLock::Guard guard(lock_);
        auto [it, inserted] = items_.try_emplace(key, value);
        held = it->second;
        return inserted;
    }

    // Copies every pair into `out` (replacing its content).
    void copyTo(std::map<K, V>& out) const
    {
        MapLock::Guard guard(lock_);
        out = items_;
    }

    // Takes `items` in place of the content.
    void replace(std::map<K, V> items)
    {
        MapLock::Guard guard(lock_);
        items_.swap(items);
    }

    // Removes `key`; true when it was there.
    bool erase(const K& key)
    {
        MapLock::Guard guard(lock_);
        return items_.erase(key) > 0;
    }

    void clear()
    {
        std::map<K, V> dropped;
        MapLock::Guard guard(lock_);
        dropped.swap(items_);
    }

private:
    mutable MapLock lock_;
    std::map<K, V> items_;
};

} // namespace VMK
