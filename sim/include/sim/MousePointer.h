#pragma once
// The machine's mouse: where its pointer is on the screen, the user's hand pressing and releasing
// its buttons, and the cursor shape the program shows. A click on a notification-area icon moves
// the pointer there, as the user's hand would.
//
// Each move, press and release is the user's input: the record of held buttons changes (so
// GetAsyncKeyState answers), and the desktop hands the input on (sim::Desktop::pointerMoved
// ...): to the program's windows as mouse messages, or to a simulated program's window, whose
// caption and sizing border a left press drags.
#include "sim/Machine.h"
#include "sim/UserInput.h"

#include <cstdint>
#include <mutex>
#include <utility>

namespace sim {

class MousePointer : public Component {
public:
    // Starts where the description says (<pointer x="..." y="..."/>), else at (0, 0).
    explicit MousePointer(Machine& machine);

    std::pair<int, int> position() const;
    // Moves the pointer; a move to where it already is is no input.
    void moveTo(int x, int y);
    // Moves the pointer to the point, then presses or releases the button there.
    void press(MouseButton button, int x, int y);
    void release(MouseButton button, int x, int y);

    // The cursor the program set last (SetCursor), by its handle value; 0 for none.
    uint64_t cursor() const;
    // Returns the cursor it replaces.
    uint64_t setCursor(uint64_t cursor);

private:
    Machine& machine_;
    mutable std::mutex mutex_;
    int x_;
    int y_;
    uint64_t cursor_ = 0;
};

} // namespace sim
