#pragma once
// The data event of the DDC/CI plug-in (publisher 2) that says a display's answer to "does it
// speak DDC/CI" changed: a monitor that was asleep or unplugged during a check answers now, or
// one that answered stopped.
#include <DataEventArgs.h>

namespace VMK {

class DdcSupportEventArgs : public DataEventArgs {
public:
    static constexpr const wchar_t* kKey = L"DdcSupportChanged";

    DdcSupportEventArgs(int display, bool supported) : DataEventArgs(kKey), display(display), supported(supported) {}

    int display;    // the display's id
    bool supported; // the new answer
};

} // namespace VMK
