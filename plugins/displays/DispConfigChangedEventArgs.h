#pragma once
// Data event "ConfigChanged" of the displays plug-in: the set of active displays changed.
// Consumers drop what they hold per display and map their old ids to the new ones.
#include <DataEventArgs.h>

#include <windows.h>

#include <utility>
#include <vector>

namespace VMK {

class DispConfigChangedEventArgs : public DataEventArgs {
public:
    // (old display id, new display id) of one monitor; old id 0 when it was not active before.
    using IdPair = std::pair<DWORD, DWORD>;

    explicit DispConfigChangedEventArgs(std::vector<IdPair> pairs)
        : DataEventArgs(kConfigChangedKey), pairs(std::move(pairs))
    {
    }

    // One pair per display active after the change, in ascending new id.
    std::vector<IdPair> pairs;
};

} // namespace VMK
