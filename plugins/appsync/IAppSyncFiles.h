#pragma once
// What the application-sync plug-in tells of its files beside IAppSync: the pages ask it when
// they are shown, as the notices of a start may have come before them.
namespace VMK {

class IAppSyncFiles {
public:
    virtual ~IAppSyncFiles() = default;
    // Whether the application list's file could not be read (another program holds it): what
    // the store shows is not the person's list yet, which is read once the file is free.
    virtual bool isListHeld() = 0;
    // Whether the filter's file could not be read (another program holds it): which applications
    // the person removed is not known, so a refresh adds none until the file is free and read.
    virtual bool isFilterHeld() = 0;
};

} // namespace VMK
