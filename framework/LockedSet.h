#pragma once
// A std::set shared between threads; every access is made under its lock, and readers get
// copies.
#include "MapLock.h"

#include <functional>
#include <set>

namespace VMK {

template <typename T, typename Compare = std::less<T>>
class LockedSet {
public:
    LockedSet() = default;
    virtual ~LockedSet() = default;
    LockedSet(const LockedSet&) = delete;
    LockedSet& operator=(const LockedSet&) = delete;

    // True when the value was not in the set yet.
    bool insert(const T& value)
    {
        MapLock::Guard guard(lock_);
        return items_.insert(value).second;
    }

    // True when the value was in the set.
    bool erase(const T& value)
    {
        MapLock::Guard guard(lock_);
        return items_.erase(value) != 0;
    }

    bool contains(const T& value) const
    {
        MapLock::Guard guard(lock_);
        return items_.count(value) != 0;
    }

    size_t size() const
    {
        MapLock::Guard guard(lock_);
        return items_.size();
    }

    // Whether any value satisfies `test`, walking the set in order under the lock.
    bool any(const std::function<bool(const T&)>& test) const
    {
        MapLock::Guard guard(lock_);
        for (const T& value : items_) {
            if (test(value))
                return true;
        }
        return false;
    }

    std::set<T, Compare> copy() const
    {
        MapLock::Guard guard(lock_);
        return items_;
    }

    // Replaces the whole content.
    void assign(std::set<T, Compare> items)
    {
        MapLock::Guard guard(lock_);
        items_.swap(items);
    }

    void clear()
    {
        std::set<T, Compare> dropped;
        MapLock::Guard guard(lock_);
        dropped.swap(items_);
    }

private:
    mutable MapLock lock_;
    std::set<T, Compare> items_;
};

} // namespace VMK
