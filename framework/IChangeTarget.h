#pragma once
// What a store's changes are made on, one at a time and in the order the person made them: a
// record put under its key (added, or in place of the one the key held), a record removed, or
// the whole store cleared. A store's model is one (the changes that wait for its file are made on
// it as the file was read); so is the list of waiting changes itself.
#include <pugixml.hpp>

#include <string>

namespace VMK {

class IChangeTarget {
public:
    virtual ~IChangeTarget() = default;
    // `record` is the element the store keeps for the key, in its own form.
    virtual void put(const std::wstring& key, const pugi::xml_node& record) = 0;
    virtual void remove(const std::wstring& key) = 0;
    virtual void clear() = 0;
};

} // namespace VMK
