/*
 * Keeps thumbnail registrations in a mutex-guarded map keyed by id, and every reader returns
 * copies rather than references into the map. add hands out ids four apart, starting from nextId_.
 * update edits an entry in place and counts the edit. failRegistrations only stores an error code,
 * which registrationFailure then reports.
 */
#include "sim/Thumbnails.h"

namespace sim {

std::vector<Thumbnail> Thumbnails::registered() const
{
    std::lock_guard lock(mutex_);
    std::vector<Thumbnail> all;
    for (const auto& [id, thumbnail] : thumbnails_)
        all.push_back(thumbnail);
    return all;
}

std::optional<Thumbnail> Thumbnails::find(uint64_t id) const
{
    std::lock_guard lock(mutex_);
    const auto found = thumbnails_.find(id);
    if (found == thumbnails_.end())
        return std::nullopt;
    return found->second;
}

void Thumbnails::failRegistrations(int32_t error)
{
    std::lock_guard lock(mutex_);
    failure_ = error;
}

int32_t Thumbnails::registrationFailure() const
{
    std::lock_guard lock(mutex_);
    return failure_;
}

uint64_t Thumbnails::add(uint32_t destination, uint32_t source)
{
    std::lock_guard lock(mutex_);
    const uint64_t id = nextId_;
    nextId_ += 4;
    Thumbnail thumbnail;
    thumbnail.id = id;
    thumbnail.destination = destination;
    thumbnail.source = source;
    thumbnails_[id] = thumbnail;
    return id;
}

bool Thumbnails::remove(uint64_t id)
{
    std::lock_guard lock(mutex_);
    return thumbnails_.erase(id) == 1;
}

// change runs while mutex_ is held, and updates grows by one only after change returns.
bool Thumbnails::update(uint64_t id, const std::function<void(Thumbnail&)>& change)
{
    std::lock_guard lock(mutex_);
    const auto found = thumbnails_.find(id);
    if (found == thumbnails_.end())
        return false;
    change(found->second);
    ++found->second.updates;
    return true;
}

} // namespace sim
