#pragma once
// The DDC channel's own reading of a monitor's MCCS capabilities string: the VCP codes with their
// value lists ("vcp(...)") and the model name ("model(...)"), nothing else. Malformed text never
// fails: what cannot be read is skipped.
#include "CapEntry.h"

#include <map>
#include <string>

namespace VMK {

struct VcpCapabilities {
    // VCP code -> its entry.
    std::map<int, CapEntry> table;
    // The text after "model(" up to the first ")", which may itself hold a "(" ("W2413(HDMI");
    // empty when the string has none, or when no ")" follows: a model that does not close may
    // have been cut.
    std::wstring model;
    // The MCCS version "mccs_ver(...)" names, as VCP 0xDF answers it (major << 8 | minor); 0 when
    // the string names none, or none from 1.0 to 3.x.
    int mccsVersion = 0;

    // A string that lists no VCP code gives the channel nothing to work with: it must not be
    // stored as the display's capabilities, nor be taken as proof that DDC/CI is missing.
    bool isUsable() const noexcept { return !table.empty(); }

    // Codes and values are one byte each, two hexadecimal digits in either case, so hexadecimal
    // written without blanks ("0203(10 00)0405") is read two digits at a time. A list inside a
    // value list ("DC(00(...) 01)") belongs to the value before it and is skipped. A segment
    // name followed by "(" ("mccs_ver(") ends the VCP list where its ")" is missing. Segment
    // names are found in either case.
    static VcpCapabilities parse(const std::wstring& text);
};

} // namespace VMK
