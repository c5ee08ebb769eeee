#pragma once
// The argument of the DDC/CI plug-in's "ddc_write_refused" data event: a monitor did not take a
// value written to it. Whoever shows the value tells the person; the value itself comes back as
// "vcp<code>" once the plug-in knows what the monitor holds.
#include <DataEventArgs.h>

namespace VMK {

class DdcWriteRefusedEventArgs : public DataEventArgs {
public:
    static constexpr const wchar_t* kKey = L"ddc_write_refused";

    DdcWriteRefusedEventArgs(int display, int code, int value)
        : DataEventArgs(kKey), display(display), code(code), value(value)
    {
    }

    int display; // the display's id
    int code;    // the VCP code
    int value;   // the value it did not take
};

} // namespace VMK
