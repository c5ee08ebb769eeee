#pragma once
// What the brand's action engine hears from the DDC/CI plug-in.
namespace VMK {

class IAppSyncAction_TAVO {
public:
    virtual ~IAppSyncAction_TAVO() = default;
    // A value of the display's VCP code as the DDC/CI plug-in published it; -1 when the value
    // is not known.
    virtual void onVcpChanged(int display, int code, int value) = 0;
};

} // namespace VMK
