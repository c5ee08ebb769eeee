#pragma once
// A drop target of the send-to panel: a rectangle as fractions of a monitor's work area.
#include <cstdint>

namespace VMK {

struct DPDropRect {
    int32_t monitor; // partition monitor number
    float left;
    float top;
    float width;
    float height;
};
static_assert(sizeof(DPDropRect) == 20, "five 32-bit fields");

} // namespace VMK
