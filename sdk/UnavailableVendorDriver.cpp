/*
 * Keeps the given name and driver type; card queries empty the caller's record and answer false.
 */
#include "UnavailableVendorDriver.h"

CUnavailableVendorDriver::CUnavailableVendorDriver(const std::string& name, int driverType) : m_driverType(driverType)
{
    SetApiName(name);
}

bool CUnavailableVendorDriver::GetCardInfo(int, sCardInfo* card)
{
    if (card)
        *card = {};
    return false;
}
