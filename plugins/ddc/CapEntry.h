#pragma once
#include <list>

namespace VMK {

// One VCP code a display's capabilities string lists, with the values listed for it.
struct CapEntry {
    // The VCP code.
    int code = 0;
    // Always true for an entry that exists: the code is listed.
    bool listed = true;
    // The listed values; empty for a code listed without a value list.
    std::list<int> values;
};

} // namespace VMK
