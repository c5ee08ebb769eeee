#pragma once
// What the editor's save hands to the dispatcher: the working cells of every screen the editor
// loaded, each screen's cells in the model's order.
#include <windows.h>

#include <map>
#include <vector>

namespace VMK {

class DPEditSnapshot {
public:
    using Cells = std::vector<RECT>;

    void add(int screen, const Cells& cells) { m_screens[screen] = cells; }
    // The screen's cells; empty for a screen the snapshot does not hold.
    Cells cells(int screen) const;
    // The screens held, ascending.
    std::vector<int> screens() const;

private:
    std::map<int, Cells> m_screens; // screen index -> cells
};

} // namespace VMK
