#pragma once
// The action engine of application sync: what it does to the displays. The operations that the
// identity helpers call; the engine's issue adds the rest.

namespace VMK {

class IAppSyncAction {
public:
    virtual ~IAppSyncAction() = default;
    // Applies the restore action on every active display; the argument is not used.
    virtual bool restoreAll(int unused) = 0;
};

} // namespace VMK
