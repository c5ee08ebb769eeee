#pragma once
// The argument of the DDC/CI plug-in's "ddc_write_refused" data event: a monitor did not take a
// value written to it. Whoever shows the value tells the person; the value itself comes back as
// "vcp<code>" once the plug-in knows what the monitor holds.
#include <DataEventArgs.h>

#include <string>
#include <utility>

namespace VMK {

class DdcWriteRefusedEventArgs : public DataEventArgs {
public:
    static constexpr const wchar_t* kKey = L"ddc_write_refused";

    DdcWriteRefusedEventArgs(int display, int code, int value, std::wstring monitor = {}, std::wstring reason = {})
        : DataEventArgs(kKey), display(display), code(code), value(value), monitor(std::move(monitor)),
          reason(std::move(reason))
    {
    }

    int display;          // the display's id; one no longer active may name another monitor by now
    int code;             // the VCP code
    int value;            // the value it did not take
    std::wstring monitor; // how a person knows the monitor (its EDID name); empty when not known
    // Why it was not sent, as a sentence; empty when the monitor itself did not take it.
    std::wstring reason;
};

} // namespace VMK
