#pragma once
// The data event by which a VCP value reaches the rest of the system: "vcp<code>" (code in
// decimal) for a new value, "ddc_sync" for a value read again on request.
#include <DataEventArgs.h>

#include <string>

namespace VMK {

class VcpEventArgs : public DataEventArgs {
public:
    // The key of the event "a value of VCP `code` changed".
    static std::wstring keyOf(int code) { return L"vcp" + std::to_wstring(code); }
    static constexpr const wchar_t* kSyncKey = L"ddc_sync";
    // Type, maximum and current of a "vcp<code>" event that says the value is not known: the
    // monitor refused the value last announced and could not be read. No monitor reports it,
    // as a Get VCP reply carries unsigned 16-bit values; it comes under the code's own key, so
    // that every listener that shows the value hears that it no longer holds.
    static constexpr int kUnknown = -1;

    VcpEventArgs(std::wstring key, int display, int code, int type, int maximum, int current)
        : DataEventArgs(std::move(key)), display(display), code(code), current(current), maximum(maximum), type(type)
    {
    }

    // Whether the event carries a value, rather than saying that none is known.
    bool isKnown() const noexcept { return current != kUnknown; }

    int display;
    int code;
    int current;
    int maximum;
    int type;
};

} // namespace VMK
