#pragma once
// Internal to GDI+: the live objects behind one kind of handle (brushes, pens, fonts ...).
// A handle is the address of the object GDI+ keeps for it.
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace Gdiplus {

template <class Handle, class Value>
class Registry {
public:
    Handle* add(Value value)
    {
        auto owned = std::make_unique<Value>(std::move(value));
        auto* handle = reinterpret_cast<Handle*>(owned.get());
        std::lock_guard lock(mutex_);
        live_.emplace(handle, std::move(owned));
        return handle;
    }
    bool remove(const Handle* handle)
    {
        std::lock_guard lock(mutex_);
        return live_.erase(const_cast<Handle*>(handle)) == 1;
    }
    std::optional<Value> find(const Handle* handle) const
    {
        std::lock_guard lock(mutex_);
        const auto found = live_.find(const_cast<Handle*>(handle));
        if (found == live_.end())
            return std::nullopt;
        return *found->second;
    }
    template <class Change>
    bool change(const Handle* handle, Change&& change)
    {
        std::lock_guard lock(mutex_);
        const auto found = live_.find(const_cast<Handle*>(handle));
        if (found == live_.end())
            return false;
        change(*found->second);
        return true;
    }

private:
    mutable std::mutex mutex_;
    std::map<Handle*, std::unique_ptr<Value>> live_;
};

} // namespace Gdiplus
