#pragma once
// Every product file is compiled with this header in front (see the top-level CMakeLists). The
// 32-bit build must evaluate float and double arithmetic in their own precision, as the 64-bit
// build does: with x87 extended precision 1000 * 0.83f truncates to 829 instead of 830, and
// percentages, gains and step counts come out one lower on one build only.
#include <cfloat>

static_assert(FLT_EVAL_METHOD == 0, "compile for SSE arithmetic (-msse2 -mfpmath=sse on 32-bit x86)");
