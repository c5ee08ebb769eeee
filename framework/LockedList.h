#pragma once
// A std::list shared between threads; every access is made under its lock, and nothing is
// handed out by reference.
#include "MapLock.h"

#include <list>

namespace VMK {

template <typename T>
class LockedList {
public:
    LockedList() = default;
    virtual ~LockedList() = default;
    LockedList(const LockedList&) = delete;
    LockedList& operator=(const LockedList&) = delete;

    void append(const T& value)
    {
        MapLock::Guard guard(lock_);
        items_.push_back(value);
    }

    // Removes the first element equal to `value`; true when one was removed.
    bool remove(const T& value)
    {
        MapLock::Guard guard(lock_);
        for (auto it = items_.begin(); it != items_.end(); ++it) {
            if (*it == value) {
                items_.erase(it);
                return true;
            }
        }
        return false;
    }

    // Takes every element out, leaving the list empty.
    std::list<T> takeAll()
    {
        std::list<T> taken;
        MapLock::Guard guard(lock_);
        taken.swap(items_);
        return taken;
    }

    // A copy of the elements, for readers.
    std::list<T> copy() const
    {
        MapLock::Guard guard(lock_);
        return items_;
    }

private:
    mutable MapLock lock_;
    std::list<T> items_;
};

} // namespace VMK
