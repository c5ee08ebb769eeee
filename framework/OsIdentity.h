#pragma once
// Which Windows the program runs on, as an id of the product's version table:
//   0 NOT_LISTED, 3 WINNT, 4 WIN2K, 5 WINXP, 6-8 WINXP_SP1-SP3, 9-11 WINXP_64 (SP1, SP2),
//   12/13 WIN_VISTA(_64), 14/15 WIN7(_64), 16/17 WIN8(_64), 18/19 WIN8_1(_64),
//   20/21 WIN10(_64), 22/23 WIN11(_64); the _64 ids mean a 64-bit Windows (the program under WOW64).
#include <windows.h>

#include <mutex>
#include <string>

namespace VMK {

class OsIdentity {
public:
    OsIdentity() = default;
    OsIdentity(const OsIdentity&) = delete;
    OsIdentity& operator=(const OsIdentity&) = delete;

    // The identity behind GetOsId and GetOsName.
    static OsIdentity& process();

    // The id, computed on first use and kept; 0 (unknown) is not kept, so a later call tries again.
    int id();
    // The table's name of id(); a Windows 10 id on a build of 22000 or more is Windows 11.
    std::wstring name();
    // Drops the kept id: the next call asks the system again.
    void forget();

    // The table's name of an id; "UNKNOWN" for an id outside it.
    static const wchar_t* nameOf(int id);

private:
    // Asks the system; 0 when it cannot tell.
    static int detect();
    // Maps a version-information answer to an id.
    static int fromVersion(DWORD major, DWORD minor, WORD servicePack, bool wow64);

    std::mutex lock_;
    int id_ = 0;
};

} // namespace VMK
