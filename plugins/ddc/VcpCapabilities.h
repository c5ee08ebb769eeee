#pragma once
// The DDC channel's own reading of a monitor's MCCS capabilities string: the VCP codes with their
// value lists ("vcp(...)") and the model name ("model(...)"), nothing else. Malformed text never
// fails: what cannot be read is skipped.
#include "CapEntry.h"

#include <map>
#include <string>
#include <string_view>

namespace VMK {

struct VcpCapabilities {
    // VCP code -> its entry.
    std::map<int, CapEntry> table;
    // Text of "model(...)"; empty when the string has none.
    std::wstring model;

    // A string that lists no VCP code gives the channel nothing to work with: it must not be
    // stored as the display's capabilities, nor be taken as proof that DDC/CI is missing.
    bool isUsable() const noexcept { return !table.empty(); }

    static VcpCapabilities parse(const std::wstring& text);

    // A token's hexadecimal value, read from its last character backwards; characters that are
    // not hexadecimal digits are skipped, so "0x1A" reads 0x1A and an empty token 0. Only the
    // last eight digits count.
    static int hexValue(std::wstring_view token) noexcept;
};

} // namespace VMK
