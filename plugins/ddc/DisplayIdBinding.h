#pragma once
// Binds the SDK's displays to the displays plug-in's ids by their EDIDs, one pass at a time.
// Two monitors of the same model without a serial number send byte-identical EDIDs; the
// displays plug-in's EDID lookup names the first of them for both, so a display already taken
// in this pass goes on to the next active display with the same EDID. Displays with an EDID of
// their own bind exactly as the lookup says.
#include <windows.h>

#include <set>

namespace VMK {

class IDisplay;

class DisplayIdBinding {
public:
    static constexpr DWORD kEdidSize = 128;

    // `displays` may be null: nothing binds.
    explicit DisplayIdBinding(IDisplay* displays) : displays_(displays) {}

    // The display id of the next SDK display with this 128-byte EDID; 0 when no active display
    // has it. When every display with it is taken, the first one again.
    DWORD bind(const BYTE* edid);

private:
    // The next active display with the EDID that this pass has not taken; 0 for none.
    DWORD nextUntaken(const BYTE* edid) const;

    IDisplay* displays_;     // the displays plug-in; not owned
    std::set<DWORD> taken_;  // ids bound in this pass
};

} // namespace VMK
