#pragma once
// Where the machine's mouse pointer is on the screen. A click on a notification-area icon moves
// it there, as the user's hand would; tests may move it too.
#include "sim/Machine.h"

#include <mutex>
#include <utility>

namespace sim {

class MousePointer : public Component {
public:
    // Starts where the description says (<pointer x="..." y="..."/>), else at (0, 0).
    explicit MousePointer(Machine& machine);

    std::pair<int, int> position() const;
    void moveTo(int x, int y);

private:
    mutable std::mutex mutex_;
    int x_;
    int y_;
};

} // namespace sim
