/*
 * Maps an SDK display's driver type to its wrapper class through a fixed table of factory
 * functions. The first entry whose type matches builds a shared wrapper, and an unknown type or a
 * null display yields null.
 */
#include "DTDisplayFamilies.h"

#include <DisplayKey.h>

namespace VMK {

namespace {

template <class Wrapper>
std::shared_ptr<DTDisplay> wrap(VMKSDK::IDisplay* display)
{
    return std::make_shared<Wrapper>(display);
}

struct Family {
    int driverType;
    std::shared_ptr<DTDisplay> (*make)(VMKSDK::IDisplay*);
};

// The families with a wrapper, in the order the factory tries them.
constexpr Family kFamilies[] = {
    {kDriverNvidia, &wrap<NVidiaDisplay>},
    {kDriverAmd, &wrap<AMDDisplay>},
    {kDriverIntelControlLibrary, &wrap<IntelControlDisplay>},
    {kDriverGeneric, &wrap<GdiDisplay>},
    {kDriverIntelCui, &wrap<IntelDisplay>},
};

} // namespace

std::shared_ptr<DTDisplay> makeDTDisplay(VMKSDK::IDisplay* display)
{
    if (display == nullptr)
        return nullptr;
    // Asked once; the table's order matters only if two entries share a type.
    const int driverType = display->GetDriverType();
    for (const Family& family : kFamilies)
        if (family.driverType == driverType)
            return family.make(display);
    return nullptr;
}

} // namespace VMK
