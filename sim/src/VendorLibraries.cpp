#include "sim/VendorLibraries.h"

#include "sim/nvapi/NvApiLibrary.h"

namespace sim {

void provideVendorLibraries()
{
    provideNvApiLibrary();
}

} // namespace sim
