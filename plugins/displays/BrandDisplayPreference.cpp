/*
 * Picks the default display by scanning the record map twice: active records first, and all
 * records only when no active one yields an id.
 */
#include "BrandDisplayPreference.h"

#include <BrandDisplays.h>

namespace VMK {
namespace {

constexpr wchar_t kCommercialModel[] = L"TAVO QXM";

DWORD preferredAmong(const DisplayRecordMap& records, bool activeOnly)
{
    DWORD result = 0;
    for (const auto& [id, record] : records) {
        if (activeOnly && !record.isActive)
            continue;
        // With ids 1 (plain), 2 (brand) and 3 (brand, with the model name), the result goes 1,
        // then 2, and 3 is returned.
        if (result == 0)
            result = id;
        if (!IsBrandDisplay(record))
            continue;
        result = id;
        if (record.monitorName.find(kCommercialModel) != std::wstring::npos)
            return id;
    }
    return result;
}

} // namespace

DWORD preferredBrandDisplay(const DisplayRecordMap& records)
{
    const DWORD active = preferredAmong(records, true);
    return active != 0 ? active : preferredAmong(records, false);
}

} // namespace VMK
