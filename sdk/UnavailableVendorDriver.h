#pragma once
// A GPU vendor's driver on a PC without that vendor's library: it never loads, so the driver
// selection falls through to the other drivers and finally the generic one.
#include "Driver.h"

#include <string>

class CUnavailableVendorDriver : public CDriver {
public:
    CUnavailableVendorDriver(const std::string& name, int driverType);

    bool LoadLib() override { return false; }
    bool UnloadLib() override { return true; }
    bool GetCardInfo(int, sCardInfo* card) override;
    bool GetEdid(VMKSDK::IDisplay*, unsigned char*, int*) override { return false; }
    int GetDriverInfo(sDriverInfo*) override { return 0; }
    int GetDriverType() override { return m_driverType; }

private:
    int m_driverType;
};
