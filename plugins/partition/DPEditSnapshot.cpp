#include "DPEditSnapshot.h"

namespace VMK {

DPEditSnapshot::Cells DPEditSnapshot::cells(int screen) const
{
    const auto found = m_screens.find(screen);
    return found != m_screens.end() ? found->second : Cells();
}

std::vector<int> DPEditSnapshot::screens() const
{
    std::vector<int> held;
    for (const auto& entry : m_screens)
        held.push_back(entry.first);
    return held;
}

} // namespace VMK
