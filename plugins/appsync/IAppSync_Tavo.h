#pragma once
// The brand's faces of the application-sync plug-in.
namespace VMK {

class IAppSyncSaveControl {
public:
    virtual ~IAppSyncSaveControl() = default;
    virtual void setSave(bool save) = 0;
};

class IAppSync_Tavo {
public:
    virtual ~IAppSync_Tavo() = default;
    // The colour modes of the displayed monitor's family: 1 gaming, 2 commercial.
    virtual void selectModeTable(int family) = 0;
};

} // namespace VMK
