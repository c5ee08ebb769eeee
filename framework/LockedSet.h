#pragma once
// A std::set shared between threads; every access is made under its lock, and readers get
// copies.
#include "MapLock.h"

#include <set>

namespace VMK {

template <typename T>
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

    std::set<T> copy() const
    {
        MapLock::Guard guard(lock_);
        return items_;
    }

    // Replaces the whole content.
    void assign(std::set<T> items)
    {
        MapLock::Guard guard(lock_);
        items_.swap(items);
    }

    void clear()
    {
        std::set<T> dropped;
        MapLock::Guard guard(lock_);
        dropped.swap(items_);
    }

private:
    mutable MapLock lock_;
    std::set<T> items_;
};

} // namespace VMK
