#pragma once
// Twins: monitors of one model whose EDIDs give the same serial (the same serial number, or 0
// and no serial text) would share one identity, and with it every setting kept under it. Where
// monitors connected together would, the one whose device instance sorts first keeps the
// identity and every other one gets its device instance added to its serial (twinSerial). Which
// instance got which identity is remembered in the user's settings, so that a twin connected
// alone later keeps its own settings, and a monitor that had the plain identity keeps it when a
// twin whose instance sorts before its own is connected beside it. A monitor without a twin keeps
// the identity it always had.
#include "DisplaySnapshot.h"

namespace VMK {

class IStorage;

class TwinIdentities {
public:
    // The user settings' sub-key of the product key: one text value per device instance id,
    // the identity that instance was given.
    static constexpr const wchar_t* kSubKey = L"display_identities";

    // Sets `DisplayInfo::twinInstance` of every record of the snapshot, reading and updating
    // what `storage` remembers (nothing is remembered without one).
    static void assign(DisplaySnapshot& snapshot, IStorage* storage);
};

} // namespace VMK
