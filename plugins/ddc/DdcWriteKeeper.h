#pragma once
// The one keeper of the writes a monitor cannot take now, whatever the reason: it is being
// enumerated, it was found without DDC/CI and is being looked at again, it is busy after a write
// that takes it a while, or it left the desktop for a moment. Writes are kept under the monitor's
// identity (the displays plug-in's uid), so that a monitor that comes back under another identity
// gets none of them; the newest value of each code is kept, in the order of the newest values. A
// monitor whose identity is not its own (made of its display id) keeps nothing across a departure,
// and one away longer than a bound its owner names keeps nothing either: their writes are given
// up. The DDC/CI plug-in releases the writes once the monitor gives a definite answer and refuses
// them when it cannot take them, telling whoever shows them. Any thread.
#include "NewestPerCode.h"
#include "VCPInfo.h"

#include <MapLock.h>

#include <windows.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace VMK {

// Why a monitor's writes are held.
enum class DdcHold {
    Enumerating, // its channel is built and its values read; released when that finds DDC/CI
    LookedAt,    // found without DDC/CI and looked at again: only copies of what its ramp took
    Busy,        // busy after a write: released once it answers, refused past a bound
    Away,        // gone from the desktop: enumerated once it is back
};

// A write kept for a monitor.
struct DdcKeptWrite {
    int value = 0;
    // The cache's sequence number of the value; 0 when it was kept without reaching the cache.
    int sequence = 0;
    // What the cache held for the code before the first value kept; none when it held nothing.
    std::optional<VCPInfo> before;
    // A copy of a value the gamma emulation took while the monitor was looked at: should the
    // monitor not take it, the ramp shows it all the same and nobody is told.
    bool copy = false;
};

// Who a monitor is, as far as the writes kept for it go.
struct DdcMonitorIdentity {
    std::wstring text; // the displays plug-in's uid, else "#<display id>"
    // The text names this monitor alone. One made of the display id (a monitor without an EDID)
    // is inherited by the next monitor shown on that display: such a monitor keeps nothing once
    // it leaves the display.
    bool own = true;
    // How a person knows the monitor (its EDID name); empty when not known.
    std::wstring name;
};

class DdcWriteKeeper {
public:
    using Writes = std::vector<std::pair<int, DdcKeptWrite>>;
    // The writes of a monitor that left and will not get them, with the display it was.
    struct Gone {
        int display = 0;
        Writes writes;
        std::wstring name; // how a person knows the monitor; empty when not known
    };

    // From `nowTick` the writes of `monitor`, now display `display`, are held for `reason`. What
    // was kept for it before stays (a monitor back on the desktop, a busy one enumerated anew).
    // A hold of another monitor that still names the display leaves it, as in departAllBut;
    // true when writes left with it.
    bool hold(const DdcMonitorIdentity& monitor, int display, DdcHold reason, ULONGLONG nowTick);
    // Why the display's writes are held; none when they are not.
    std::optional<DdcHold> reasonOf(int display) const;
    // When the display's hold began: the busy write, or the return of a monitor that was away.
    // 0 when its writes are not held.
    ULONGLONG heldSince(int display) const;
    // Keeps a write for the display when its writes are held, but for a look: the newest value
    // of a code replaces the one kept and keeps its `before`. False when they are not held.
    bool keep(int display, int code, const DdcKeptWrite& write);
    // Keeps a copy of a value the display's gamma emulation took while a look at its monitor is
    // under way, or the look found DDC/CI and the display is being enumerated. False otherwise.
    bool keepCopy(int display, int code, int value);
    // The display's writes are no longer held: returns them in the order of their newest values.
    Writes release(int display);
    // The look at the display found no DDC/CI: its copies go without a word.
    void endLook(int display);
    // The displays not among `active` left the desktop at `nowTick`: what was kept for their
    // monitors waits for them under their identities, but a monitor whose identity is not its
    // own is gone (takeGone); a hold with nothing kept goes. True when writes left the desktop.
    bool departAllBut(const std::set<int>& active, ULONGLONG nowTick);
    // Takes the writes of the monitors that are gone: those whose identity is not their own and
    // that left, and those away for `awayBoundMs` or longer at `nowTick`. `nextTick` becomes
    // the time the next monitor now away passes the bound; 0 when none is away.
    std::vector<Gone> takeGone(ULONGLONG nowTick, ULONGLONG awayBoundMs, ULONGLONG& nextTick);

private:
    struct Held {
        int display = 0;
        DdcHold reason = DdcHold::Enumerating;
        ULONGLONG sinceTick = 0;
        ULONGLONG awaySinceTick = 0; // when it left; only while away
        bool ownIdentity = true;
        std::wstring name; // see DdcMonitorIdentity
        NewestPerCode<DdcKeptWrite> writes;
    };
    using HeldMap = std::map<std::wstring, Held>;
    // The hold's monitor left its display at `nowTick`: it is away, gone, or forgotten when
    // nothing is kept. Returns the next hold and whether writes left. Under lock_.
    HeldMap::iterator departLocked(HeldMap::iterator it, ULONGLONG nowTick, bool& writesLeft);
    // The hold of a display on the desktop; null when none. Under lock_.
    Held* findLocked(int display);
    const Held* findLocked(int display) const;
    // Keeps the write in the hold, the first value's `before` with it. Under lock_.
    static void keepLocked(Held& held, int code, DdcKeptWrite write);

    mutable MapLock lock_;
    HeldMap held_;           // monitor identity -> its hold
    std::vector<Gone> gone_; // writes of monitors without an identity of their own that left
};

} // namespace VMK
