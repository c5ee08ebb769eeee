#include "StoreRefusal.h"

namespace VMK {

std::wstring NotStoredReason(const SaveAnswer& answer)
{
    switch (answer.error) {
    case ERROR_DISK_FULL:
        return L"the disk is full.";
    case ERROR_ACCESS_DENIED:
        return L"Windows did not allow the change.";
    default:
        return L"the settings could not be stored.";
    }
}

} // namespace VMK
