#pragma once
// The data event of the gamma plug-in (publisher 14) that says a display did not take the ramp
// of a change (the system refused it): the screen keeps what it showed, and so does the plug-in,
// which has published that value of the code before this event.
#include <DataEventArgs.h>

namespace VMK {

class GammaRampRefusedEventArgs : public DataEventArgs {
public:
    static constexpr const wchar_t* kKey = L"ramp_refused";

    GammaRampRefusedEventArgs(int display, int code, int value)
        : DataEventArgs(kKey), display(display), code(code), value(value)
    {
    }

    int display; // the display key (the output's first monitor)
    int code;    // the emulated VCP code of the change
    int value;   // the value asked for, which the screen does not show
};

} // namespace VMK
