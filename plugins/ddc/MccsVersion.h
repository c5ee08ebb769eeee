#pragma once
// VCP 0xDF, the monitor's MCCS version: its answer is how the plug-in tells that a display speaks
// DDC/CI at all.

namespace VMK {

constexpr int kVcpVersionCode = 0xDF;

// Whether a VCP 0xDF answer (major << 8 | minor) is an MCCS version, 1.0 to 3.x.
constexpr bool isMccsVersion(int value) noexcept
{
    return value >= 0x100 && value <= 0x3FF;
}

} // namespace VMK
