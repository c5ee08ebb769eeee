/*
 * Makes the three simulated vendor libraries available by calling each one's provide function in
 * turn.
 */
#include "sim/VendorLibraries.h"

#include "sim/adl/AdlLibrary.h"
#include "sim/intelcontrol/ControlLibrary.h"
#include "sim/nvapi/NvApiLibrary.h"

namespace sim {

void provideVendorLibraries()
{
    provideNvApiLibrary();
    provideAdlLibrary();
    provideControlLibrary();
}

} // namespace sim
