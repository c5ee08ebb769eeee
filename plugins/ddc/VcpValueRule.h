#pragma once
// The value rule for a monitor's VCP control: a value from a page or a file is written only
// when the display's capabilities list the code and the value is one the code takes there:
// one of its listed values, else within 0 to the maximum the monitor reported (0 to 65535, a
// VCP value's width, while the monitor has not been read yet). While the display is still being
// enumerated its capabilities are not known: a value of a VCP value's width is then accepted for
// now, and the plug-in, which holds the write meanwhile, checks it once they are known.
#include <ValueCheck.h>

#include <list>
#include <string>

namespace VMK {

class IDdc;

// What one control of a display takes.
struct VcpControlRange {
    bool listed = false;     // the capabilities list the code
    bool notKnownYet = false; // not listed because the display is still being enumerated
    std::list<int> values;   // the values they list for it; empty for a continuous control
    int maximum = 0xFFFF;    // the monitor's maximum of a continuous control
};

VcpControlRange vcpControlRange(IDdc& ddc, int display, int code);

ValueCheck checkVcpValue(const VcpControlRange& range, int code, const std::wstring& text);
ValueCheck checkVcpNumber(const VcpControlRange& range, int code, long long number);
// The same, with the range asked of the DDC/CI plug-in.
ValueCheck checkVcpValue(IDdc& ddc, int display, int code, const std::wstring& text);

} // namespace VMK
