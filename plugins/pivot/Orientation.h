#pragma once
// The orientation numbers the pivot plug-in translates between: VCP 0xAA as MCCS defines it
// (1..4 = 0, 90, 180, 270 degrees, 255 no orientation), the brand's own 0xAA codes (241 = 0,
// 243 = 90, 242 = 180, 240 = 270), Windows' DEVMODE orientation index (0..3) and the topology's
// rotation codes (1..4).
namespace VMK::Orientation {

constexpr int kVcpCode = 0xAA;
constexpr int kNoOrientation = 255;

// 0 for a value outside 1..4.
int angleOfMccsValue(int value);
bool isBrandCode(int value);
// 0 for a value that is not a brand code.
int angleOfBrandCode(int value);
// 0..3 -> 0, 90, 180, 270.
int angleOfWindowsIndex(int index);
// 90 -> 2, 180 -> 3, 270 -> 4, anything else -> 1.
int rotationCodeOfAngle(int angle);
// The Windows orientation index of a mode: portrait modes (height > width) are 1 or 3, landscape
// modes 0 or 2, whatever orientation the driver reported.
int windowsIndexOf(unsigned width, unsigned height, unsigned reportedOrientation);

} // namespace VMK::Orientation
