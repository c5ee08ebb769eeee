/*
 * Copies one resolution's refresh rates into a caller's list and sorts it.
 */
#include "DisplaySetting.h"

namespace VMK {

void DisplaySetting::getRefreshRates(std::list<int>& rates) const
{
    rates.insert(rates.end(), refreshRates.begin(), refreshRates.end());
    rates.sort();
}

} // namespace VMK
